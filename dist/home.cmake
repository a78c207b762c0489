# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The project's public home: the one place that names it. Pexilon has none yet, so these stay
# empty, and the package, the AppStream data and the copyright file name no address rather than
# one that leads nowhere. Once there is one, set
#   PEXILON_HOMEPAGE     the home page
#   PEXILON_BUGTRACKER   where players report faults
#   PEXILON_SCREENSHOTS  the address under which this version's docs/ folder is served, without a
#                        closing slash (for instance a release tag's raw files)
# and the metainfo gets its <url> entries and the screenshots, the package its Homepage field and
# the copyright file its Source field.
set(PEXILON_HOMEPAGE "")
set(PEXILON_BUGTRACKER "")
set(PEXILON_SCREENSHOTS "")
