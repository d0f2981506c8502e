#include "tank_db/tank_database.h"

#include <atomic>
#include <mutex>

#include "log/core_log.h"
#include "tank_db/tank_db_loader.h"

namespace kestrova::core {

namespace {

// Filled once, then only read: lookups from export threads need no lock once `loaded` is seen.
struct DatabaseInstance {
    std::once_flag once;
    std::atomic<bool> loaded{false};
    TankDatabase entries;
};

DatabaseInstance& instance(Publisher publisher) {
    static DatabaseInstance wargaming;
    static DatabaseInstance lesta;
    return publisher == Publisher::Lesta ? lesta : wargaming;
}

// Written by the host right before each export; every writer stores the same value, so relaxed is enough.
std::atomic<std::uint8_t> selector{0};

void ensure_loaded(Publisher publisher) {
    DatabaseInstance& db = instance(publisher);
    std::call_once(db.once, [&] {
        if (auto loaded = load_tank_database(publisher)) {
            db.entries = std::move(*loaded);
        } else {
            core_log(publisher == Publisher::Lesta ? "[tank_db] remote Lesta load failed; using empty DB"
                                                   : "[tank_db] remote WG load failed; using empty DB");
        }
        db.loaded.store(true, std::memory_order_release);
    });
}

} // namespace

void init_tank_databases() {
    core_log("[tank_db] initializing all databases at startup");
    ensure_loaded(Publisher::Wargaming);
    ensure_loaded(Publisher::Lesta);
    core_log("[tank_db] initialization complete");
}

void set_tank_db_selector(std::uint8_t value) noexcept {
    selector.store(value, std::memory_order_relaxed);
}

std::optional<TankInfoOwned> lookup_tank(std::uint16_t tank_id) {
    const auto publisher =
        selector.load(std::memory_order_relaxed) == 1 ? Publisher::Lesta : Publisher::Wargaming;
    const DatabaseInstance& db = instance(publisher);
    if (!db.loaded.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    const auto it = db.entries.find(tank_id);
    if (it == db.entries.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace kestrova::core
