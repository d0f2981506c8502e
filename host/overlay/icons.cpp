/*
 * Loads two sets of three PNG pictures from the executable's resources and draws them through the
 * flat GDI+ API. ensure_icons has to run before the lookups can return a picture: it starts GDI+,
 * fills the empty slots and logs a summary once. The lookups hand out borrowed pointers that the
 * slots keep, so callers must not dispose of them. The sets and the log flags are shared by the
 * whole process.
 */
#include "overlay/icons.h"

#include <objidl.h>
// after objidl.h, which declares the IStream it uses
#include <gdiplus.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "log/host_log.h"
#include "win32/handles.h"

namespace kestrova::overlay {
namespace {

namespace flat = Gdiplus::DllExports;

struct IconMessages {
    const wchar_t* not_found;
    const wchar_t* load_failed;
    const wchar_t* empty;
    const wchar_t* decode_failed;
    const wchar_t* loaded;
};

constexpr IconMessages platoon_messages{
    L"Squad icon resource not found", L"LoadResource failed for squad icon", L"Squad icon resource empty",
    L"GDI+ failed to decode squad icon", L"Loaded squad icon from resource"};
constexpr IconMessages gunmark_messages{L"Gunmark icon resource not found",
                                        L"LoadResource failed for gunmark icon",
                                        L"Gunmark icon resource empty", L"GDI+ failed to decode gunmark icon",
                                        L"Loaded gunmark icon from resource"};

struct Slot {
    WORD resource_id;
    // Null means not loaded, whether never tried or failed; fill and complete rely on this alone.
    Gdiplus::GpImage* image = nullptr;
    // A slot that fails is retried on every paint that needs it; its failure goes to the log
    // once, not several times a second.
    bool failure_logged = false;
};

struct IconSet {
    std::array<Slot, 3> slots;
    // Held by reference, so the messages must outlive the set; both sets refer to constants at
    // namespace scope.
    const IconMessages& messages;
    const wchar_t* summary_complete;
    const wchar_t* summary_partial;

    [[nodiscard]] bool complete() const {
        return std::all_of(slots.begin(), slots.end(),
                           [](const Slot& slot) { return slot.image != nullptr; });
    }
};

// The position gives the number: 201 in slot 0 is the picture for platoon 1, 203 in slot 2 the one
// for platoon 3.
IconSet platoon_set{{{{201}, {202}, {203}}},
                    platoon_messages,
                    L"Platoon icons loaded: 3/3",
                    L"Platoon icons loaded: partial; missing one or more PNGs"};
IconSet gunmark_set{{{{211}, {212}, {213}}},
                    gunmark_messages,
                    L"Gunmark icons loaded: 3/3",
                    L"Gunmark icons loaded: partial; missing one or more PNGs"};

// GDI+ stays started for the life of the process: images outlive every overlay thread.
bool gdiplus_started = false;
// Silences repeated attempts. After a logged failure, a later successful start is not logged
// either.
bool start_outcome_logged = false;
bool summary_logged = false;

void start_gdiplus() {
    if (gdiplus_started) {
        return;
    }
    // The token would be needed only to shut GDI+ down, so it is not kept.
    ULONG_PTR token = 0;
    const Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        gdiplus_started = true;
        if (!start_outcome_logged) {
            log_to_file(L"GDI+ started for PNG icons");
        }
    } else if (!start_outcome_logged) {
        log_to_file(L"GDI+ failed to start; platoon icons disabled");
    }
    start_outcome_logged = true;
}

struct StreamRelease {
    void operator()(IStream* stream) const noexcept { stream->Release(); }
};

// One failure line per slot and process.
void report_failure(Slot& slot, const wchar_t* message) {
    if (!slot.failure_logged) {
        log_to_file(message);
        slot.failure_logged = true;
    }
}

void load_slot(Slot& slot, const IconMessages& messages) {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(slot.resource_id), MAKEINTRESOURCEW(10));
    if (resource == nullptr) {
        return report_failure(slot, messages.not_found);
    }
    const HGLOBAL loaded = ::LoadResource(module, resource);
    if (loaded == nullptr) {
        return report_failure(slot, messages.load_failed);
    }
    const DWORD size = ::SizeofResource(module, resource);
    // The locked resource belongs to the module and needs no freeing. Its bytes are copied below
    // because the stream needs a movable global block of its own.
    const void* bytes = ::LockResource(loaded);
    if (size == 0 || bytes == nullptr) {
        return report_failure(slot, messages.empty);
    }
    win32::UniqueGlobal block(::GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) {
        return;
    }
    void* target = ::GlobalLock(block.get());
    if (target == nullptr) {
        return;
    }
    std::memcpy(target, bytes, size);
    ::GlobalUnlock(block.get());
    IStream* raw_stream = nullptr;
    // TRUE hands the block to the stream, but only on success. On failure block still owns the
    // memory and frees it on return, so release() must come after this check.
    if (FAILED(::CreateStreamOnHGlobal(block.get(), TRUE, &raw_stream))) {
        return;
    }
    // the stream frees the block when it is released
    static_cast<void>(block.release());
    // Releases the stream, and with it the block, on every way out from here.
    const std::unique_ptr<IStream, StreamRelease> stream(raw_stream);
    Gdiplus::GpImage* image = nullptr;
    const Gdiplus::GpStatus status = flat::GdipLoadImageFromStream(stream.get(), &image);
    if (status != Gdiplus::Ok || image == nullptr) {
        if (image != nullptr) {
            flat::GdipDisposeImage(image);
        }
        return report_failure(slot, messages.decode_failed);
    }
    // Set only after a full success, so a slot is either empty or holds an image that can be
    // drawn.
    slot.image = image;
    log_to_file(messages.loaded);
}

void fill(IconSet& set) {
    for (Slot& slot : set.slots) {
        // Skipping filled slots keeps a retry from overwriting an image pointer, which would leak
        // the image.
        if (slot.image == nullptr) {
            load_slot(slot, set.messages);
        }
    }
}

IconImage image_in(const IconSet& set, int index) {
    // Numbers are one-based and the array zero-based: 3 reads slot 2, while 0 or 4 gives null.
    return index >= 1 && index <= 3 ? set.slots[static_cast<std::size_t>(index - 1)].image : nullptr;
}

} // namespace

void ensure_icons() {
    // Usually called again on later paints, so the finished case leaves before touching GDI+ or
    // the resources.
    if (platoon_set.complete() && gunmark_set.complete()) {
        return;
    }
    start_gdiplus();
    fill(platoon_set);
    fill(gunmark_set);
    // Written after the first attempt, even a partial one. Pictures that load on a later attempt
    // log their own line, but no second summary.
    if (!summary_logged) {
        for (const IconSet* set : {&platoon_set, &gunmark_set}) {
            log_to_file(set->complete() ? set->summary_complete : set->summary_partial);
        }
        summary_logged = true;
    }
}

IconImage platoon_icon(int number) {
    return image_in(platoon_set, number);
}

IconImage gunmark_icon(int gun_marks) {
    // A count of 5 is lowered to 3 and reads slot 2; zero and negative counts give null.
    return gun_marks > 0 ? image_in(gunmark_set, std::min(gun_marks, 3)) : nullptr;
}

// Returns true only when GDI+ reports the picture as drawn, so a missing picture and a failed draw
// look the same to the caller. The image must come from platoon_icon or gunmark_icon, because the
// cast below cannot check its type.
bool draw_icon(HDC dc, IconImage image, int x, int y, int width, int height) {
    if (image == nullptr) {
        return false;
    }
    Gdiplus::GpGraphics* graphics = nullptr;
    if (flat::GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok) {
        return false;
    }
    flat::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBicubic);
    const bool drawn = flat::GdipDrawImageRectI(graphics, static_cast<Gdiplus::GpImage*>(image), x, y, width,
                                                height) == Gdiplus::Ok;
    // The graphics object is made anew for each draw and deleted whether or not the drawing
    // worked; the device context stays the caller's.
    flat::GdipDeleteGraphics(graphics);
    return drawn;
}

} // namespace kestrova::overlay
