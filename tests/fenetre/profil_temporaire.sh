# Sourced: points HOME and the XDG folders at a fresh temporary folder, removed on exit, so that
# a test never touches the user's own profile.
RIVIRO_TMP=$(mktemp -d "${TMPDIR:-/tmp}/riviro-fenetre.XXXXXX")
# The web processes may still be writing their caches for a moment after the program exits.
nettoyer_profil() {
  rm -rf "$RIVIRO_TMP" 2>/dev/null || { sleep 1; rm -rf "$RIVIRO_TMP" || true; }
}
trap nettoyer_profil EXIT
trap 'exit 1' INT TERM
export HOME="$RIVIRO_TMP/home"
export XDG_DATA_HOME="$RIVIRO_TMP/donnees"
export XDG_CACHE_HOME="$RIVIRO_TMP/cache"
export XDG_CONFIG_HOME="$RIVIRO_TMP/config"
export XDG_STATE_HOME="$RIVIRO_TMP/etat"
export XDG_RUNTIME_DIR="$RIVIRO_TMP/execution"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
