/*
 * Turns the player's clicks and commands into changes of entity state. commandAt settles one click
 * in a fixed order: an armed palace, a pending placement, a friendly entity under the cell, and
 * last a move or attack for the selected unit. The other methods toggle hold or repair, refund or
 * repeat a production job, and choose the structure for the build panel, mostly working from the
 * same selected index. Most orders are left as entity fields such as destX, target and leader,
 * which must be reset together so that an older order does not linger.
 */
#include <algorithm>

#include "sim/game.h"

namespace zerl {

namespace {

bool isStructureItem(int item) { return item >= structureItem(0) && item <= structureItem(structureTypeCount - 1); }

// A live player unit that can take an order now.
bool isCommandableUnit(const Game& game, int index) {
    if (!game.isValidEntity(index)) return false;
    const Entity& u = game.entities[static_cast<size_t>(index)];
    return !u.isStructure && u.isAlive() && u.house == game.playerHouse && u.isFree() && !u.awaitingTransport;
}

}  // namespace

void Game::commandAt(Cell c, float subtick, bool forceCapture) {
    if (!isInMap(c)) return;

    // An armed palace takes the click before anything else. Clicking the palace itself changes
    // nothing, and a refused shot leaves it armed and selected, so another cell can be tried.
    if (palaceTargeting >= 0 && palaceTargeting == selected && isValidEntity(palaceTargeting)) {
        if (footprintDistance(c, entities[static_cast<size_t>(palaceTargeting)]) == 0) return;
        if (firePalace(palaceTargeting, c)) {
            palaceTargeting = -1;
            selected = -1;
        } else {
            commandFailed = true;
        }
        return;
    }
    palaceTargeting = -1;
    int f = entityAt(c, false);
    // An entity the player cannot see counts as empty ground, so the click becomes a plain move
    // and carries no target.
    if (f >= 0 && !isVisible(entities[static_cast<size_t>(f)])) f = -1;

    // A failed placement from a click raises no refusal; the console shows why.
    if (placementPending() && (f < 0 || entities[static_cast<size_t>(f)].house != playerHouse)) {
        // Clicks on the player's own entities skip placement, so they can still be selected while
        // a building waits.
        placeBuilding(c);
        return;
    }

    Cell destination = c;
    int target = f;
    if (f >= 0 && entities[static_cast<size_t>(f)].house == playerHouse) {
        const Entity& clicked = entities[static_cast<size_t>(f)];
        if (f != selected || clicked.isStructure) {
            // With nothing selected, the cell one right and one down from the facility's corner
            // (11,21 for a facility at 10,20) picks the unit docked there instead of the building.
            // Both repairFacility and dockedIn must match, so a unit still on its way is not
            // picked.
            if (selected < 0 && clicked.isStructure && clicked.type == RepairFacility && c.x == clicked.x + 1 &&
                c.y == clicked.y + 1) {
                for (size_t i = 0; i < entities.size(); ++i) {
                    const Entity& u = entities[i];
                    if (!u.isStructure && u.isAlive() && u.house == playerHouse && u.repairFacility == f &&
                        u.dockedIn == f) {
                        selected = static_cast<int>(i);
                        return;
                    }
                }
            }
            // Three pairings of selected unit and clicked entity are orders. When none fits,
            // control falls through and the click just changes the selection.
            if (isCommandableUnit(*this, selected)) {
                Entity& s = entities[static_cast<size_t>(selected)];
                const ItemStats& stats = statsOf(s);
                // An empty harvester does not match, so clicking the refinery then selects it.
                if (clicked.isStructure && clicked.type == Refinery && s.type == Harvester && s.spiceLoad != 0) {
                    s.harvesting = false;
                    s.refinery = f;
                    s.returning = true;
                    s.destX = clicked.x;
                    s.destY = clicked.y;
                    s.target = s.repairFacility = s.leader = -1;
                    s.holding = s.moveOrdered = false;
                    s.wait = 0;
                    selected = -1;
                    return;
                }
                if (clicked.isStructure && clicked.type == RepairFacility && isVehicleType(s.type) &&
                    s.hp < stats.maxHp) {
                    // The destination becomes the unit's own cell, which drops any earlier move;
                    // repairFacility alone carries the new order.
                    s.destX = s.x;
                    s.destY = s.y;
                    s.specialCountdown = 0;
                    s.refinery = s.leader = s.target = -1;
                    s.harvesting = false;
                    s.repairFacility = f;
                    s.moveOrdered = s.returning = s.repairing = s.holding = false;
                    s.wait = 0;
                    selected = -1;
                    return;
                }
                if (!clicked.isStructure && isGroundUnitType(clicked.type) && isGroundUnitType(s.type)) {
                    // Falls in behind the clicked unit.
                    s.destX = s.x;
                    s.destY = s.y;
                    s.specialCountdown = 0;
                    s.harvesting = false;
                    s.leader = f;
                    s.target = s.repairFacility = s.refinery = -1;
                    s.moveOrdered = s.returning = s.repairing = s.holding = false;
                    s.barrel = 0;
                    s.aimTicks = 0;
                    s.guardScan = 0;
                    s.wait = 0;
                    entities[static_cast<size_t>(f)].targetedAt = static_cast<double>(tick) + subtick;
                    selected = -1;
                    return;
                }
            }
            selected = f;
            const Entity& now = entities[static_cast<size_t>(f)];
            // Selecting a palace that has recharged arms it at once, so a following click
            // elsewhere can fire it.
            if (now.isStructure && now.type == Palace && tick >= now.readyTick)
                palaceTargeting = palaceTargeting == f ? -1 : f;
            return;
        }
        // The selected unit itself.
        Entity& s = entities[static_cast<size_t>(f)];
        // While a special countdown runs, clicking the unit only deselects it and the countdown
        // goes on. A move order or toggleHold resets it.
        if (s.awaitingTransport || s.specialCountdown != 0) {
            selected = -1;
            return;
        }
        if (s.type == MobileBase || s.type == Devastator) {
            selected = -1;
            if (s.type == MobileBase && !canDeployMobileBase(f)) {
                commandFailed = true;
                return;
            }
            Entity& u = entities[static_cast<size_t>(f)];
            u.repairing = u.holding = u.moveOrdered = false;
            u.barrel = 0;
            u.repairFacility = u.leader = u.target = -1;
            u.destX = u.x;
            u.destY = u.y;
            // The nonzero countdown also makes the check above ignore further clicks on the unit.
            u.specialCountdown = u.type == MobileBase ? 103 : 104;
            return;
        }
        // A stop: an order to its own cell.
        destination = s.cell();
        // target still holds the unit's own index from f; left so, the unit would be ordered
        // against itself.
        target = -1;
        s.target = -1;
        s.barrel = 0;
    }

    if (!isValidEntity(selected)) return;
    const int index = selected;
    {
        Entity& s = entities[static_cast<size_t>(index)];
        // Leaving the dock comes before the isFree test below, and s is fetched again after the
        // call instead of being held across it.
        if (!s.isStructure && s.dockedIn >= 0 && s.dockedIn == s.repairFacility) {
            s.repairFacility = -1;
            s.repairing = false;
            undockEntity(index);
        }
    }
    Entity& s = entities[static_cast<size_t>(index)];
    if (s.isStructure || !s.isAlive() || !s.isFree() || s.awaitingTransport) {
        selected = -1;
        return;
    }
    // Must be worked out before destX and destY are overwritten, since it compares the new
    // destination with the old one.
    const bool redirect = s.stepCountdown > 0 && target < 0 && destination != s.destination();
    s.repairFacility = s.refinery = s.leader = -1;
    s.repairing = false;
    s.specialCountdown = 0;
    // Repeating an attack on the same target keeps the aim gathered so far. This reads the old
    // moveOrdered and target, so it has to precede their assignment.
    if (!(s.moveOrdered && target >= 0 && s.target == target)) s.aimTicks = 0;
    s.destX = destination.x;
    s.destY = destination.y;
    s.target = target;
    s.moveOrdered = true;
    s.wait = 0;
    s.desiredFacing = -1;
    s.guardScan = 0;
    // A harvester keeps a target only if it can crush it; otherwise it just drives to the cell.
    if (s.type == Harvester && target >= 0 && !canCrush(s, entities[static_cast<size_t>(target)])) s.target = -1;
    s.forceCapture = false;
    if (isInfantryType(s.type) && s.target >= 0) {
        const Entity& t = entities[static_cast<size_t>(s.target)];
        // Capture is forced on request or below a quarter of full strength: with maxHp 1000, hp
        // 249 qualifies and 250 does not.
        if (t.isStructure && isCapturableType(t.type)) s.forceCapture = forceCapture || t.hp < statsOf(t).maxHp / 4;
    }
    if (s.target >= 0 && !entities[static_cast<size_t>(s.target)].isStructure)
        entities[static_cast<size_t>(s.target)].targetedAt = static_cast<double>(tick) + subtick;
    s.holding = s.returning = s.harvesting = false;
    if (redirect) redirectMidStep(s);
    selected = -1;
}

// Undoes one thing per call, in the order countdown, leader, repair trip, then return or hold. A
// unit that follows a leader therefore needs a second call to start holding. Returns true when
// something changed.
bool Game::toggleHold() {
    if (!isValidEntity(selected)) return false;
    const int index = selected;
    Entity& e = entities[static_cast<size_t>(index)];
    if (!e.isAlive() || e.house != playerHouse || e.carried || e.awaitingTransport) return false;
    if (e.isStructure) {
        if (e.type == Slab || e.type == Slab2x2 || e.type == Wall || e.hp >= statsOf(e).maxHp) return false;
        // Cleared on every toggle, so partial repair progress does not carry over.
        e.repairAccumulator = 0;
        e.repairing = !e.repairing;
        return true;
    }
    // A harvester docked anywhere but at its assigned repair facility cannot be interrupted.
    if (e.type == Harvester && e.dockedIn >= 0 && e.repairFacility != e.dockedIn) return false;
    if (e.specialCountdown != 0) {
        e.specialCountdown = 0;
        return true;
    }
    if (e.leader >= 0) {
        e.leader = -1;
        return true;
    }
    if (e.repairFacility >= 0) {
        // Read before repairFacility is cleared, or the comparison would no longer recognise the
        // dock.
        const bool docked = e.dockedIn >= 0 && e.dockedIn == e.repairFacility;
        e.repairFacility = -1;
        e.repairing = false;
        if (docked) undockEntity(index);
        return true;
    }
    if (e.type == Harvester) {
        // Heading home needs a load and a living refinery; calling off a return has no such
        // condition.
        if (!e.returning) {
            const bool refineryStands = std::any_of(entities.begin(), entities.end(), [&](const Entity& r) {
                return r.isStructure && r.type == Refinery && r.isAlive() && r.house == playerHouse;
            });
            if (e.spiceLoad == 0 || !refineryStands) return false;
        }
        e.returning = !e.returning;
        e.refinery = -1;
        e.harvesting = false;
        e.wait = 0;
    } else {
        e.holding = !e.holding;
    }
    e.destX = e.x;
    e.destY = e.y;
    e.moveOrdered = false;
    e.target = -1;
    e.guardScan = 0;
    return true;
}

void Game::cancelProduction() {
    if (!isValidEntity(selected)) return;
    ProductionJob& job = entities[static_cast<size_t>(selected)].job;
    // Refunds what was paid so far, which must be read before the job is reset.
    credits += job.paid;
    job = ProductionJob{};
}

bool Game::repeatLastOrder() {
    if (!isValidEntity(selected)) return false;
    const int item = entities[static_cast<size_t>(selected)].lastItem;
    return item >= 0 && startProduction(selected, item);
}

// The lowest index wins when several structures hold a finished building; -1 means none does.
int Game::readyStructureHolder() const {
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        if (e.isAlive() && e.house == playerHouse && isStructureItem(e.job.item) && e.job.remaining == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int Game::buildPanelStructure() const {
    if (isValidEntity(selected)) {
        const Entity& s = entities[static_cast<size_t>(selected)];
        // Depends on the enum order from Factory to Starport, with two types excluded by name. Any
        // other selection falls back to a holder of a finished building, then to the construction
        // yard.
        if (s.isStructure && s.isAlive() && s.house == playerHouse && s.type >= Factory && s.type <= Starport &&
            s.type != Scaffold && s.type != PowerPlant)
            return selected;
    }
    const int holder = readyStructureHolder();
    return holder >= 0 ? holder : playerConstructionYard();
}

}  // namespace zerl
