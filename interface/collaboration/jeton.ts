// Where a secondary device keeps its collaboration session token.
export const CLE_TOKEN = 'riviro-wifi-secondary-token';
