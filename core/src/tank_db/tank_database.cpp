/*
 * Keeps one vehicle table per publisher in memory and answers id lookups from it.
 * init_tank_databases fills each table once, by download or from the built-in list, and then sets
 * a flag; a lookup that comes before the flag finds nothing, and one after it reads the table
 * without a lock. Ids the table lacks are sought in an encyclopedia set, which may be replaced at
 * any time under a mutex. The selector byte only picks the publisher for the lookup that is not
 * given one.
 */
#include "tank_db/tank_database.h"

#include <array>
#include <atomic>
#include <mutex>

#include "config/publishers.h"
#include "config/service_settings.h"
#include "log/core_log.h"
#include "tank_db/builtin_tanks.h"
#include "tank_db/tank_db_loader.h"

namespace kestrova::core {

namespace {

using Vehicles = std::shared_ptr<const TankDatabase>;

// Filled once, then only read: lookups from export threads need no lock once `loaded` is seen. The
// encyclopedia's vehicles arrive later, from a refresh thread, and are swapped under their own lock.
struct DatabaseInstance {
    std::once_flag once;
    std::atomic<bool> loaded{false};
    TankDatabase entries;
    std::mutex encyclopedia_lock;
    // Null until the first set arrives. The map it points to is const, so readers share it without
    // holding the lock.
    Vehicles encyclopedia;
};

DatabaseInstance& instance(Publisher publisher) {
    // The publisher's numeric value is the index, so each value must lie below publisher_count.
    static std::array<DatabaseInstance, publisher_count> instances;
    return instances[static_cast<std::size_t>(publisher)];
}

// Written by old callers right before each export; every writer stores the same value, so relaxed is
// enough.
std::atomic<std::uint8_t> selector{0};

TankDatabase builtin_database(Publisher publisher) {
    TankDatabase database;
    for (const BuiltinTank& tank : builtin_tanks(publisher_info(publisher).tank_list)) {
        // When an id is repeated, the last entry stays.
        database.insert_or_assign(tank.id, TankInfoOwned{tank.level, tank.short_name});
    }
    return database;
}

void ensure_loaded(Publisher publisher) {
    DatabaseInstance& db = instance(publisher);
    // A second caller waits here until the first has finished, then skips the body.
    std::call_once(db.once, [&] {
        const std::string name(publisher_info(publisher).list_name);
        const std::string base = tank_db_base();
        if (base.empty()) {
            db.entries = builtin_database(publisher);
            core_log("[tank_db] no download address configured; using the built-in " + name + " list (" +
                     std::to_string(db.entries.size()) + " entries)");
        } else if (auto loaded = load_tank_database(publisher, base)) {
            db.entries = std::move(*loaded); // "ok, loaded N entries" says so
        } else {
            db.entries = builtin_database(publisher);
            core_log("[tank_db] remote " + name + " load failed; using the built-in list (" +
                     std::to_string(db.entries.size()) + " entries)");
        }
        // Must come after the entries are filled: it pairs with the acquire load in lookup_tank,
        // so a thread that sees true also sees the whole table.
        db.loaded.store(true, std::memory_order_release);
    });
}

} // namespace

void init_tank_databases() {
    core_log("[tank_db] initializing all databases at startup");
    for (const PublisherInfo& publisher : publishers()) {
        ensure_loaded(publisher.publisher);
    }
    core_log("[tank_db] initialization complete");
}

void set_tank_db_selector(std::uint8_t value) noexcept {
    selector.store(value, std::memory_order_relaxed);
}

void set_encyclopedia_vehicles(Publisher publisher, Vehicles vehicles) {
    DatabaseInstance& db = instance(publisher);
    const std::scoped_lock lock(db.encyclopedia_lock);
    db.encyclopedia = std::move(vehicles);
}

Publisher selected_tank_list() noexcept {
    return publisher_from_realm(selector.load(std::memory_order_relaxed));
}

std::optional<TankInfoOwned> lookup_tank(std::uint16_t tank_id) {
    return lookup_tank(selected_tank_list(), tank_id);
}

std::optional<TankInfoOwned> lookup_tank(Publisher publisher, std::uint16_t tank_id) {
    DatabaseInstance& db = instance(publisher);
    // Applies even when encyclopedia vehicles are already set: until the load is done, their ids
    // give nothing either.
    if (!db.loaded.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    // The loaded list wins: for an id in both, the encyclopedia is not consulted.
    if (const auto it = db.entries.find(tank_id); it != db.entries.end()) {
        return it->second;
    }
    Vehicles encyclopedia;
    {
        // Only the pointer is copied under the lock; the copy keeps the map alive if a refresh
        // swaps in another during the search.
        const std::scoped_lock lock(db.encyclopedia_lock);
        encyclopedia = db.encyclopedia;
    }
    if (encyclopedia) {
        if (const auto it = encyclopedia->find(tank_id); it != encyclopedia->end()) {
            return it->second;
        }
    }
    return std::nullopt;
}

} // namespace kestrova::core
