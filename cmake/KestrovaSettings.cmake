# Compiled-in defaults of the core's settings. The environment overrides each of them at run time
# (see README). The application ids below are placeholders: the publishers issue real ones in their
# developer rooms, and a build for real use sets them here or in the environment.

set(KESTROVA_WG_API_HOST_EU "https://api.wotblitz.eu" CACHE STRING "Wargaming account service, eu realm")
set(KESTROVA_WG_API_HOST_NA "https://api.wotblitz.com" CACHE STRING "Wargaming account service, na realm")
set(KESTROVA_WG_API_HOST_ASIA "https://api.wotblitz.asia" CACHE STRING "Wargaming account service, asia realm")
set(KESTROVA_LESTA_API_HOST "https://papi.tanksblitz.ru" CACHE STRING "Lesta account service")

set(KESTROVA_WG_APPLICATION_IDS
  "00000000000000000000000000000001;00000000000000000000000000000002;00000000000000000000000000000003;00000000000000000000000000000004;00000000000000000000000000000005;00000000000000000000000000000006;00000000000000000000000000000007;00000000000000000000000000000008"
  CACHE STRING "Wargaming application ids (PLACEHOLDERS: 8 ids of 32 lowercase hex digits)")
set(KESTROVA_LESTA_APPLICATION_IDS
  "00000000000000000000000000000011;00000000000000000000000000000012;00000000000000000000000000000013;00000000000000000000000000000014;00000000000000000000000000000015"
  CACHE STRING "Lesta application ids (PLACEHOLDERS: 5 ids of 32 lowercase hex digits)")

set(KESTROVA_DEFAULT_TANK_DB_BASE "https://raw.githubusercontent.com/kestrova/kestrova/main/data"
  CACHE STRING "Raw address of the folder that holds tanks_wargaming.json and tanks_lesta.json")

# comma-separated forms, as the environment overrides spell them
string(REPLACE ";" "," KESTROVA_WG_APPLICATION_IDS_CSV "${KESTROVA_WG_APPLICATION_IDS}")
string(REPLACE ";" "," KESTROVA_LESTA_APPLICATION_IDS_CSV "${KESTROVA_LESTA_APPLICATION_IDS}")

# Settings of the host's build, all written into one generated header (host/resources/
# build_settings.h.in): the About screen's author lines and the nickname the overlay singles out in
# rainbow colour.
set(KESTROVA_AUTHOR_NAME "Dravik" CACHE STRING "Author name shown under the banner")
set(KESTROVA_AUTHOR_CONTACT "https://kestrova.example/contact" CACHE STRING "Author contact link shown under the banner")
set(KESTROVA_AUTHOR_HANDLE "@dravik" CACHE STRING "Second messenger handle named in the About screen's author line")
set(highlight_nickname "" CACHE STRING "Nickname the overlay draws in rainbow colour (empty: none)")
