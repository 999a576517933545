export const APP = {
  nom: 'RIVIRO Sécurité Privée Pro',
} as const;
