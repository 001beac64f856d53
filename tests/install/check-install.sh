#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks each file with the tool that judges
# it; then builds the Debian package and inspects it with dpkg-deb and lintian.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"
for file in bin/lngmanager bin/lngtool \
    share/applications/org.tesmora.lngmanager.desktop \
    share/metainfo/org.tesmora.lngmanager.metainfo.xml \
    share/icons/hicolor/scalable/apps/org.tesmora.lngmanager.svg \
    share/icons/hicolor/48x48/apps/org.tesmora.lngmanager.png \
    share/icons/hicolor/256x256/apps/org.tesmora.lngmanager.png \
    share/man/man1/lngmanager.1.gz share/man/man1/lngtool.1.gz \
    share/bash-completion/completions/lngtool \
    share/lngmanager/demo/AllLanguages.Lng share/lngmanager/demo/GhostSources.bin \
    share/doc/lngmanager/copyright share/doc/lngmanager/changelog.gz; do
    [ -e "$usr/$file" ] || fail "$file is not installed"
done
[ -n "$(find "$usr/lib" -path '*/lngmanager/modules/lngserver.so')" ] || fail "the server module is not installed"
[ -n "$(find "$usr/lib" -path '*/lngmanager/modules/lngcompound.so')" ] || fail "the workbook module is not installed"

desktop-file-validate "$usr/share/applications/org.tesmora.lngmanager.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$usr/share/metainfo/org.tesmora.lngmanager.metainfo.xml" >/dev/null || fail "AppStream metadata"
grep -q "release version=\"$version\"" "$usr/share/metainfo/org.tesmora.lngmanager.metainfo.xml" || fail "the metadata's version"

# The manual pages render without a warning; lngtool's documents every command.
for page in lngmanager lngtool; do
    warnings=$(MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done
rendered=$(MANWIDTH=100 man -l "$usr/share/man/man1/lngtool.1.gz" 2>/dev/null | col -b)
commands=$("$usr/bin/lngtool" --help | sed -n '/^commands:/,/^$/p' | awk '/^  [a-z]/ {print $1}')
[ -n "$commands" ] || fail "lngtool --help lists no command"
for command in $commands; do
    grep -q "^   $command\$" <<<"$rendered" || fail "man lngtool does not document $command"
    grep -q "usage: lngtool $command" <<<"$rendered" || fail "man lngtool lacks the usage of $command"
done

# The completion offers the commands and a command's options.
completed=$(bash -c "source '$usr/share/bash-completion/completions/lngtool'; COMP_WORDS=(lngtool gl); COMP_CWORD=1; _lngtool; echo \${COMPREPLY[*]}")
[ "$completed" = glossary ] || fail "completion of 'gl': $completed"
completed=$(bash -c "source '$usr/share/bash-completion/completions/lngtool'; COMP_WORDS=(lngtool import French --dr); COMP_CWORD=3; _lngtool; echo \${COMPREPLY[*]}")
[ "$completed" = --dry-run ] || fail "completion of 'import French --dr': $completed"

# One version everywhere; the installed programs find their modules where they were put.
[ "$("$usr/bin/lngtool" --version)" = "lngtool $version" ] || fail "lngtool --version"
[ "$(QT_QPA_PLATFORM=offscreen "$usr/bin/lngmanager" --version)" = "lngmanager $version" ] || fail "lngmanager --version"
mkdir "$work/folder"
cp "$usr/share/lngmanager/demo/AllLanguages.Lng" "$work/folder/"
chmod u+w "$work/folder/AllLanguages.Lng"
(unset LNG_MODULE_DIR; "$usr/bin/lngtool" export French --folder "$work/folder" >/dev/null) || fail "the installed lngtool cannot write a workbook"
[ -s "$work/folder/XLLanguages.XLS" ] || fail "no workbook written"

# The package: its fields, its files, and lintian without an error.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb=$(ls "$work"/package/lngmanager_"$version"_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = lngmanager ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
for dependency in libqt6widgets6 libsqlite3-0 libenchant-2-2 qt6-qpa-plugins; do
    dpkg-deb -f "$deb" Depends | grep -q "$dependency" || fail "the package does not depend on $dependency"
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/lngmanager ./usr/bin/lngtool ./usr/share/applications/org.tesmora.lngmanager.desktop ./usr/share/lngmanager/demo/AllLanguages.Lng; do
    grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
lintian --fail-on error "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"
echo "installed and packaged: $deb"
