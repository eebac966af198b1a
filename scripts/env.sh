# Sourced by the build and test scripts: compiler cache settings that let a fresh clone in
# another folder reuse the cache.
QUIB_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$QUIB_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
QUIB_JOBS="${QUIB_JOBS:-$(nproc)}"
