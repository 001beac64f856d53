#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only those that are missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
    libsqlite3-dev libgsf-1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libgettextpo-dev gettext translate-toolkit
    libpq-dev postgresql
    python3 python3-xlrd
    libenchant-2-dev libenchant-2-voikko voikko-fi
    hunspell-en-us hunspell-da hunspell-nl hunspell-fr hunspell-de-de hunspell-it hunspell-no
    hunspell-pt-pt hunspell-es hunspell-sv hunspell-ca hunspell-ru hunspell-cs hunspell-sk
    dpkg-dev file binutils desktop-file-utils appstream man-db bsdextrautils lintian
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
