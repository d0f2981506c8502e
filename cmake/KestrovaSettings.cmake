# Compiled-in defaults of the core's settings. The environment overrides each of them at run time
# (see README).

set(KESTROVA_WG_API_HOST_EU "https://api.wotblitz.eu" CACHE STRING "Wargaming account service, eu realm")
set(KESTROVA_WG_API_HOST_NA "https://api.wotblitz.com" CACHE STRING "Wargaming account service, na realm")
set(KESTROVA_WG_API_HOST_ASIA "https://api.wotblitz.asia" CACHE STRING "Wargaming account service, asia realm")
set(KESTROVA_LESTA_API_HOST "https://papi.tanksblitz.ru" CACHE STRING "Lesta account service")

# Application ids are the builder's or the player's: the publishers hand them out in their developer
# rooms. Empty by default, so that a build without them asks the player for one at Run.
set(KESTROVA_WG_APPLICATION_IDS "" CACHE STRING "Wargaming application ids (32 hex digits each, ;-separated), or empty")
set(KESTROVA_LESTA_APPLICATION_IDS "" CACHE STRING "Lesta application ids (32 hex digits each, ;-separated), or empty")

# Empty: the tank lists built in from data/ serve. An address here (or in KESTROVA_TANKS_DB_BASE) is
# tried at start-up, and the built-in lists serve when it fails.
set(KESTROVA_DEFAULT_TANK_DB_BASE "" CACHE STRING
  "Folder address of tanks_wargaming.json and tanks_lesta.json to download at start-up, or empty")

# comma-separated forms, as the environment overrides spell them
string(REPLACE ";" "," KESTROVA_WG_APPLICATION_IDS_CSV "${KESTROVA_WG_APPLICATION_IDS}")
string(REPLACE ";" "," KESTROVA_LESTA_APPLICATION_IDS_CSV "${KESTROVA_LESTA_APPLICATION_IDS}")

# Settings of the host's build, all written into one generated header (host/resources/
# build_settings.h.in): the About screen's author lines and the nickname the overlay singles out in
# rainbow colour.
set(KESTROVA_AUTHOR_NAME "Dravik" CACHE STRING "Author name shown under the banner")
# The contact link is the builder's to give (cmake -DKESTROVA_AUTHOR_CONTACT=..., or the environment
# of scripts/make-dist); without one the screens show no contact line.
set(KESTROVA_AUTHOR_CONTACT "" CACHE STRING "Author contact link shown under the banner, or empty for none")
# a build folder configured before keeps the placeholder that stood here once: it is no contact
if(KESTROVA_AUTHOR_CONTACT STREQUAL "https://kestrova.example/contact")
  set_property(CACHE KESTROVA_AUTHOR_CONTACT PROPERTY VALUE "")
endif()
if(KESTROVA_AUTHOR_CONTACT STREQUAL "")
  set(KESTROVA_HAS_AUTHOR_CONTACT 0)
else()
  set(KESTROVA_HAS_AUTHOR_CONTACT 1)
endif()
set(KESTROVA_AUTHOR_HANDLE "@dravik" CACHE STRING "Second messenger handle named in the About screen's author line")
set(highlight_nickname "" CACHE STRING "Nickname the overlay draws in rainbow colour (empty: none)")
