// A checked cell read off its record's tree: nothing is parsed again and nothing is asked of the
// game, so it is made on the check's worker thread.
#include "game/saves/checked_cell.h"

#include <memory>
#include <string>

namespace {

constexpr double kObjLadder = 90;
constexpr double kObjStoneGolem = 113;

// The text of the member as the file holds it.
std::string Source(const CSaveSource& source, const CSaveValue& object, std::string_view name) {
    const CJsonNode* node = source.tree.Member(*object.node, name);
    return node ? std::string(source.tree.Source(*node)) : std::string();
}

// A creature of the boss's kind: the stone golem or one of its descendants.
bool IsBoss(const CSaveSource& source, const CSaveValue& creature) {
    const CSaveValue object = source.Member(creature, "entity_object");
    if (object.Equals(kObjStoneGolem, source.facts.epsilon)) return true;
    const int32_t index = object.Int();
    return index >= 0 && size_t(index) < source.facts.objects.size() &&
           (source.facts.objects[size_t(index)] & SAVE_OBJECT_BELOW_GOLEM) != 0;
}

} // namespace

CCheckedCell CheckedCell_OfRecord(const CSaveSource& source, const CJsonNode& node) {
    CCheckedCell cell;
    const CSaveValue record = source.Value(&node);
    if (!source.Member(record, "defined").Bool()) return cell;
    cell.defined = true;
    cell.tiles = std::make_shared<const CPackedText>(Source(source, record, "tile_data"), true);
    const double half = source.facts.tileSide / 2;
    source.All(source.Member(record, "tile_data"), [&](const CSaveValue& column) {
        return source.All(column, [&](const CSaveValue& tile) {
            const CSaveValue data = source.Member(tile, "object_data");
            if (data.kind == VALUE_OBJECT &&
                source.Member(data, "object").Equals(kObjLadder, source.facts.epsilon))
                cell.ladders.emplace_back(source.Member(tile, "pixel_x").Real() + half,
                                          source.Member(tile, "pixel_y").Real() + half);
            return true;
        });
    });
    cell.creatures = std::make_shared<const std::string>(Source(source, record, "culled_entities"));
    // Up to the first boss.
    source.All(source.Member(record, "culled_entities"), [&](const CSaveValue& creature) {
        cell.boss = IsBoss(source, creature);
        return !cell.boss;
    });
    const CSaveValue items = source.Member(record, "dropped_items");
    cell.items = items.kind == VALUE_UNDEFINED ? "[]" : Source(source, record, "dropped_items");
    return cell;
}
