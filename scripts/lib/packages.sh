# The one package helper every script sources (POSIX sh): installs the named
# Debian packages that are missing, with apt-get, as root or through sudo.
#
#   . scripts/lib/packages.sh
#   caldrine_packages_update_needed      the next install runs apt-get update first
#   caldrine_install_packages PKG...     install what is missing
#   caldrine_apt ARGS...                 apt-get with the options below
#
# Other jobs on the machine may hold the dpkg lock for a while: apt-get waits for
# it (up to 15 minutes) instead of failing.

caldrine_packages_need_update=0

caldrine_packages_update_needed() { caldrine_packages_need_update=1; }

caldrine_apt() {
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -q "$@"
    else
        sudo DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -q "$@"
    fi
}

caldrine_install_packages() {
    caldrine_missing=""
    for caldrine_p in "$@"; do
        dpkg-query -W -f='${Status}' "$caldrine_p" 2>/dev/null | grep -q 'install ok installed' ||
            caldrine_missing="$caldrine_missing $caldrine_p"
    done
    if [ -n "$caldrine_missing" ] || [ "$caldrine_packages_need_update" = 1 ]; then
        caldrine_apt update
        caldrine_packages_need_update=0
    fi
    if [ -n "$caldrine_missing" ]; then
        echo "== installing:$caldrine_missing"
        # shellcheck disable=SC2086  # one word per package
        caldrine_apt install --no-install-recommends $caldrine_missing
    fi
}

# Prints deb-src entries (deb822) for the binary sources apt is configured with:
# the same URIs, suites, components and keys, so source packages come from
# wherever the machine's packages come from.
caldrine_deb_src_entries() {
    for caldrine_f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$caldrine_f" ] || continue
        awk '
            function flush() {
                if (n > 0 && binary && enabled) {
                    if (printed) print ""
                    print "Types: deb-src"
                    for (i = 1; i <= n; ++i) print keep[i]
                    printed = 1
                }
                n = 0; binary = 0; enabled = 1; skipping = 0
            }
            BEGIN { n = 0; binary = 0; enabled = 1; printed = 0; skipping = 0 }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            /^[ \t]/ { if (!skipping) keep[++n] = $0; next }   # a field continued
            {
                field = tolower($1)
                skipping = 0
                if (field == "types:") {
                    for (i = 2; i <= NF; ++i) if ($i == "deb") binary = 1
                    skipping = 1
                } else if (field == "enabled:") {
                    if (tolower($2) == "no") enabled = 0
                    skipping = 1
                } else if (field == "architectures:") {
                    skipping = 1
                } else {
                    keep[++n] = $0
                }
            }
            END { flush() }
        ' "$caldrine_f"
        echo
    done
    if [ -f /etc/apt/sources.list ]; then
        # One-line form: "deb [options] URI SUITE COMPONENT..."; options kept
        # except the architecture.
        awk '
            $1 != "deb" { next }
            {
                line = $0
                sub(/^deb[ \t]+/, "", line)
                opts = ""
                if (line ~ /^\[/) {
                    opts = substr(line, 2, index(line, "]") - 2)
                    line = substr(line, index(line, "]") + 1)
                }
                split(line, w, /[ \t]+/)
                k = 0
                for (i = 1; i in w; ++i) if (w[i] != "") word[++k] = w[i]
                if (k < 2) next
                print "Types: deb-src"
                print "URIs: " word[1]
                print "Suites: " word[2]
                comps = ""
                for (i = 3; i <= k; ++i) comps = comps (comps == "" ? "" : " ") word[i]
                if (comps != "") print "Components: " comps
                m = split(opts, o, /[ \t]+/)
                for (i = 1; i <= m; ++i)
                    if (o[i] ~ /^signed-by=/) print "Signed-By: " substr(o[i], 11)
                print ""
            }
        ' /etc/apt/sources.list
    fi
}
