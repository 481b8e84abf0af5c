#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# apt-get runs only when something is missing, so repeated runs stay fast and offline.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-l10n-tools qt6-tools-dev
    libqpdf-dev libgnutls28-dev qpdf poppler-utils mupdf-tools libicu-dev libquazip1-qt6-dev zlib1g-dev libzxcvbn-dev openjdk-17-jdk-headless
    pdftk-java
    fonts-noto-cjk
    desktop-file-utils appstream groff-base libnss3-tools
    fuse3 libfuse3-dev exfat-fuse exfatprogs fusefat dosfstools sshfs openssh-server openssh-client
    squashfuse squashfs-tools
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
