// Writes session.html the way kestrova.exe does, through the host's writer, for the browser test:
//   session_page_probe FOLDER LANGUAGE [BATTLES WINS WIN_PERCENT AVG_DAMAGE]
// LANGUAGE is en, ru or uk; without figures it writes the page of the session's first battle.
// Exit code: 0 written, 1 not written (the error on standard error), 2 usage.

#include <cstdio>
#include <cwchar>
#include <string>

#include "l10n/localization.h"
#include "pipeline/session_page_writer.h"

int wmain(int argc, wchar_t** argv) {
    using namespace kestrova;
    if (argc != 3 && argc != 7) {
        std::fwprintf(stderr,
                      L"usage: session_page_probe FOLDER LANGUAGE [BATTLES WINS WIN_PERCENT AVG_DAMAGE]\n");
        return 2;
    }
    const std::wstring code = argv[2];
    build_text_table(code == L"en"   ? Language::english
                     : code == L"uk" ? Language::ukrainian
                                     : Language::russian);
    DWORD failed = 0;
    {
        pipeline::SessionPageWriter writer(std::wstring(argv[1]) + L"\\session.html",
                                           pipeline::SessionPageWriter::write_page_file,
                                           [&](const std::wstring&, DWORD error) { failed = error; });
        if (argc == 3) {
            writer.show_start();
        } else {
            writer.show(core_session{std::wcstoull(argv[3], nullptr, 10), std::wcstoull(argv[4], nullptr, 10),
                                     std::wcstod(argv[5], nullptr), std::wcstod(argv[6], nullptr)});
        }
    }
    if (failed != 0) {
        std::fwprintf(stderr, L"session.html was not written: error %lu\n", failed);
        return 1;
    }
    return 0;
}
