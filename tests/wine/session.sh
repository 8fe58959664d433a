# Wine on a private display, for ./dev. Sourced, not run.
# Every process started here is ended by wine_session_end: the prefixes' wineservers and our Xvfb.

WINE_SESSION_PREFIXES=()
WINE_SESSION_PREFIX_FOLDERS=()
WINE_SESSION_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WINE_SESSION_XVFB_PID=""
# In a template prefix: the Wine that made it.
WINE_SESSION_VERSION_FILE=".marquell-wine-version"

wine_env() {
  # A caller's own overrides are kept: the test of ./dev run passes the shutdown stub's.
  export WINEDEBUG=-all WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" LANG=C.UTF-8 LC_ALL=C.UTF-8
}

# Starts Xvfb on a free display number and exports DISPLAY.
wine_session_start_display() {
  local size="${1:-1920x1080x24}" fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
  WINE_SESSION_XVFB_PID=$!
  for _ in $(seq 200); do
    [ -s "$fdfile" ] && break
    kill -0 "$WINE_SESSION_XVFB_PID" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

# Creates the prefix on first use, as a copy of the template if one is given, and remembers it for
# the end of the session.
wine_session_prefix() {
  local prefix="$1" template="${2:-}"
  wine_env
  WINE_SESSION_PREFIXES+=("$prefix")
  # A copy of a template made by another Wine is made again: it shares the template's files.
  if [ -n "$template" ] && [ -f "$prefix/system.reg" ] &&
     ! cmp -s "$prefix/$WINE_SESSION_VERSION_FILE" "$template/$WINE_SESSION_VERSION_FILE"; then
    rm -rf "$prefix"
  fi
  if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    if [ -n "$template" ] && [ -f "$template/system.reg" ]; then
      python3 "$WINE_SESSION_DIR/copy_prefix.py" "$template" "$prefix"
    else
      WINEPREFIX="$prefix" wineboot --init >/dev/null 2>&1
    fi
    # Without a window manager, Wine waits two seconds for one at every close of a framed window;
    # unmanaged windows close at once and get their frame from Wine.
    WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    WINEPREFIX="$prefix" wineserver -w
  fi
  # At every start, so that an older prefix gets them too: the fonts "Segoe UI" is drawn with.
  python3 "$WINE_SESSION_DIR/font_links.py" "$prefix/drive_c/font-links.reg"
  WINEPREFIX="$prefix" wine reg import 'C:\font-links.reg' >/dev/null 2>&1
}

# The prefix that each end-to-end suite starts from, as wineboot makes a new one, made once.
wine_session_template_prefix() {
  local prefix="$1"
  wine_env
  WINE_SESSION_PREFIXES+=("$prefix")
  # Made again by another Wine: its copies share its files, which Wine would update in each of them
  # at once.
  [ -f "$prefix/system.reg" ] && [ "$(cat "$prefix/$WINE_SESSION_VERSION_FILE" 2>/dev/null)" = "$(wine --version)" ] &&
    return 0
  # Made beside its place and moved there whole, so that an interrupted run leaves none half made.
  rm -rf "$prefix" "$prefix.new"
  mkdir -p "$prefix.new"
  WINEPREFIX="$prefix.new" wineboot --init >/dev/null 2>&1
  WINEPREFIX="$prefix.new" wineserver -w
  wine --version >"$prefix.new/$WINE_SESSION_VERSION_FILE"
  mv "$prefix.new" "$prefix"
}

# What the pictures in docs/ are drawn with: Wine, FreeType and the fonts, a package a line.
wine_session_drawing_versions() {
  local package
  for package in wine wine64 libwine libfreetype6 fonts-dejavu-core fonts-noto-core fonts-noto-cjk \
                 fonts-liberation; do
    echo "$package $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || echo none)"
  done
}

# How many test programs run at once: one a core, and no more than one for each 1.5 GB of memory
# available (a suite's Wine processes and display take about that at their peak).
wine_session_parallel_suites() {
  local cores memory
  cores=$(nproc)
  memory=$(awk '/^MemAvailable:/ { print int($2 / 1572864) }' /proc/meminfo)
  [ "$memory" -ge 1 ] || memory=1
  echo $(( cores < memory ? cores : memory ))
}

# Every prefix in this folder at the end of the session, also those the tests made, is ended too.
wine_session_prefixes_in() {
  WINE_SESSION_PREFIX_FOLDERS+=("$1")
}

wine_session_end() {
  local prefix folder
  for folder in "${WINE_SESSION_PREFIX_FOLDERS[@]}"; do
    for prefix in "$folder"/*/; do
      if [ -f "$prefix/system.reg" ]; then WINE_SESSION_PREFIXES+=("${prefix%/}"); fi
    done
  done
  for prefix in "${WINE_SESSION_PREFIXES[@]}"; do
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
  done
  if [ -n "$WINE_SESSION_XVFB_PID" ]; then
    kill "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
    wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
    WINE_SESSION_XVFB_PID=""
  fi
}
