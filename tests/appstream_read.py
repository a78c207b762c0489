#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Reads the installed AppStream file with libappstream, as a software centre does, and checks what
it would show (Debian packages python3-gi and gir1.2-appstream-1.0):

    tests/appstream_read.py METAINFO

- the program's licence is one libappstream counts as free (a centre marks the others non-free);
- the languages list Russian, the language of the whole interface;
- the keyboard is among the controls the game supports, recommends or requires;
- the developer is "The Pexilon developers" (AppStream 1.0 reads it from the <developer> block,
  0.16 from <developer_name>);
- the brand colours for a light and for a dark scheme are given;
- in English and in Russian the description has no text of the other language, and says that the
  game is played by keyboard and with a screen reader.
"""

import re
import sys

import gi

gi.require_version("AppStream", "1.0")
from gi.repository import AppStream, Gio  # noqa: E402


def component(path, locale):
    metadata = AppStream.Metadata()
    metadata.set_format_style(AppStream.FormatStyle.METAINFO)
    metadata.set_locale(locale)
    metadata.parse_file(Gio.File.new_for_path(path), AppStream.FormatKind.XML)
    return metadata.get_component()


def main():
    path = sys.argv[1]
    failures = []
    c = component(path, "C")

    licence = c.get_project_license() or ""
    free = AppStream.license_is_free_license(licence)
    if not free:
        failures.append(f"libappstream {AppStream.version_string()} reads the licence {licence!r} as not free")

    languages = {lang: c.get_language(lang) for lang in c.get_languages()}
    if languages.get("ru", 0) < 100:
        failures.append(f"Russian is not a language of the whole interface: {languages}")

    controls = set()
    for relations in (c.get_requires(), c.get_recommends(), c.get_supports()):
        for r in relations:
            if r.get_item_kind() == AppStream.RelationItemKind.CONTROL:
                controls.add(AppStream.ControlKind.to_string(r.get_value_control_kind()))
    if "keyboard" not in controls:
        failures.append(f"no keyboard among the controls: {sorted(controls)}")

    if hasattr(c, "get_developer"):
        developer = c.get_developer().get_name() if c.get_developer() else None
    else:
        developer = c.get_developer_name()
    if developer != "The Pexilon developers":
        failures.append(f"libappstream {AppStream.version_string()} reads the developer as {developer!r}")

    branding = c.get_branding()
    colours = {}
    for scheme in ("light", "dark"):
        kind = getattr(AppStream.ColorSchemeKind, scheme.upper())
        colours[scheme] = branding.get_color(AppStream.ColorKind.PRIMARY, kind) if branding else None
        if not colours[scheme] or not re.fullmatch(r"#[0-9a-f]{6}", colours[scheme]):
            failures.append(f"no primary brand colour for a {scheme} scheme: {colours[scheme]!r}")

    said = {
        "C": (re.compile(r"[A-Za-z]"), re.compile(r"[А-Яа-яЁё]"), ["keyboard", "screen reader"]),
        "ru": (re.compile(r"[А-Яа-яЁё]"), re.compile(r"\b(the|and|of)\b"), ["клавиатур", "экранного доступа"]),
    }
    for locale, (own, other, words) in said.items():
        text = component(path, locale).get_description() or ""
        plain = re.sub(r"<[^>]*>", " ", text)
        if not own.search(plain):
            failures.append(f"[{locale}] no description")
        if other.search(plain):
            failures.append(f"[{locale}] the description holds text of another language: {plain!r}")
        for word in words:
            if word not in plain:
                failures.append(f"[{locale}] the description does not say {word!r}")

    print(f"libappstream {AppStream.version_string()}: licence {licence} ({'free' if free else 'not free'}), "
          f"languages {languages}, controls {sorted(controls)}, developer {developer!r}, brand colours {colours}")
    if failures:
        sys.exit("FAIL:\n" + "\n".join(failures))


if __name__ == "__main__":
    main()
