# Sourced by the scripts that run debootstrap: debian_mirror prints the
# Debian mirror to use, LARKSPIN_DEBIAN_MIRROR when set, else the one this
# machine's apt uses, else deb.debian.org.
debian_mirror() {
  [ -n "${LARKSPIN_DEBIAN_MIRROR:-}" ] && { echo "$LARKSPIN_DEBIAN_MIRROR"; return; }
  local uri
  uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:.*debian\/?$/) { print $i; exit } }')
  [ -z "$uri" ] && uri=$(awk '$1 == "deb" && $2 ~ /debian\/?$/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
  echo "${uri:-http://deb.debian.org/debian}"
}
