/**
 * The one place that looks for a host: the desktop window's command bridge, or the mobile
 * shell's plug-in. Everything else asks these functions, so adapting to another shell means
 * changing this file only.
 */

/** The desktop bridge: one call operation, whose rejection carries a French error text. */
export interface PontBureau {
  invoke(commande: string, args: Record<string, unknown>): Promise<unknown>;
}

/** The mobile shell's plug-in `VeveriVazivo`; its operations are used by the output flows. */
export type PluginMobile = Record<string, unknown>;

export const MESSAGE_HOTE_INDISPONIBLE = 'Hôte de bureau indisponible';

interface ShellMobile {
  isNativePlatform?: () => boolean;
  isPluginAvailable?: (nom: string) => boolean;
  Plugins?: Record<string, unknown>;
}

interface GlobalesHote {
  __RIVIRO__?: unknown;
  __RIVIRO_INTERNE__?: unknown;
  Capacitor?: ShellMobile;
  VeveriVazivo?: unknown;
}

function globales(): GlobalesHote {
  return globalThis as GlobalesHote;
}

function offreInvoke(candidat: unknown): candidat is PontBureau {
  return (
    (typeof candidat === 'object' || typeof candidat === 'function') &&
    candidat !== null &&
    typeof (candidat as { invoke?: unknown }).invoke === 'function'
  );
}

/** The desktop bridge: the public namespace first, then the internal bridge object. */
export function pontBureau(): PontBureau | null {
  const { __RIVIRO__: publique, __RIVIRO_INTERNE__: interne } = globales();
  if (offreInvoke(publique)) return publique;
  if (offreInvoke(interne)) return interne;
  return null;
}

/** The mobile plug-in, only when the mobile shell runs natively and the plug-in is registered. */
export function pontMobile(): PluginMobile | null {
  const { Capacitor: shell, VeveriVazivo: global } = globales();
  try {
    if (!shell || shell.isNativePlatform?.() !== true) return null;
    if (typeof shell.isPluginAvailable === 'function' && !shell.isPluginAvailable('VeveriVazivo')) {
      return null;
    }
  } catch {
    return null;
  }
  const plugin = shell.Plugins?.VeveriVazivo ?? global;
  return typeof plugin === 'object' && plugin !== null ? (plugin as PluginMobile) : null;
}

function texteErreur(erreur: unknown): string {
  if (typeof erreur === 'string') return erreur;
  if (erreur instanceof Error) return erreur.message;
  return String(erreur);
}

/**
 * A shallow copy when every argument is a text, a boolean, a finite number or null: the JSON
 * copy would give the same values, and copying a backup's tens of megabytes of base64 through
 * JSON costs seconds. Null when any other value is present.
 */
function copieSimple(args: Record<string, unknown>): Record<string, unknown> | null {
  for (const v of Object.values(args)) {
    const simple =
      v === null ||
      typeof v === 'string' ||
      typeof v === 'boolean' ||
      (typeof v === 'number' && Number.isFinite(v) && !Object.is(v, -0));
    if (!simple) return null;
  }
  return { ...args };
}

/**
 * Calls a host command through the desktop bridge. The arguments travel as plain JSON (a value
 * the bridge cannot clone would leave the call pending forever); the promise rejects with the
 * command's French error text.
 */
export async function appelerCommandeBureau<T>(
  commande: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const pont = pontBureau();
  if (!pont) throw MESSAGE_HOTE_INDISPONIBLE;
  let copie: Record<string, unknown>;
  try {
    copie = copieSimple(args) ?? (JSON.parse(JSON.stringify(args)) as Record<string, unknown>);
  } catch (erreur) {
    throw `Arguments de commande invalides : ${texteErreur(erreur)}`;
  }
  try {
    return (await pont.invoke(commande, copie)) as T;
  } catch (erreur) {
    throw texteErreur(erreur);
  }
}
