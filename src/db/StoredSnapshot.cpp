/*
 * Keeps each message's held field values in a vector sorted by message number, with one slot per
 * field chosen by reset, and finds them by binary search. Until a reset with fields, set stores
 * nothing and value finds nothing, since no field has a slot.
 */
#include "StoredSnapshot.h"

#include <algorithm>

namespace lng {

// Each field keeps the slot of its first appearance, and repeats and fields past MaxFields are
// dropped: {5, 2, 5, 9, 1, 4} gives 5, 2, 9 and 1 the slots 0 to 3, and 4 is not held.
void StoredSnapshot::reset(const std::vector<int> &fields)
{
    m_heldTwice.clear();
    m_fields.clear();
    for (int field : fields) {
        if (std::find(m_fields.begin(), m_fields.end(), field) == m_fields.end() && m_fields.size() < MaxFields)
            m_fields.push_back(field);
    }
    m_entries.clear();
    m_entries.reserve(10100);
    m_versions = {};
}

bool StoredSnapshot::covers(const std::vector<int> &fields) const
{
    // An empty snapshot covers nothing, not even an empty list of fields.
    return !m_fields.empty()
           && std::all_of(fields.begin(), fields.end(), [this](int field) { return slotOf(field) >= 0; });
}

int StoredSnapshot::slotOf(int field) const
{
    const auto found = std::find(m_fields.begin(), m_fields.end(), field);
    return found == m_fields.end() ? -1 : static_cast<int>(found - m_fields.begin());
}

const StoredSnapshot::Entry *StoredSnapshot::find(std::int64_t number) const
{
    // This binary search is correct only because set keeps m_entries in ascending number order.
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), number,
                                        [](const Entry &entry, std::int64_t n) { return entry.number < n; });
    return found != m_entries.end() && found->number == number ? &*found : nullptr;
}

const StoredSnapshot::Values *StoredSnapshot::values(std::int64_t number) const
{
    const Entry *entry = find(number);
    return entry ? &entry->values : nullptr;
}

const std::optional<QString> *StoredSnapshot::value(std::int64_t number, int field) const
{
    const int slot = slotOf(field);
    const Values *held = slot < 0 ? nullptr : values(number);
    return held ? &(*held)[static_cast<std::size_t>(slot)] : nullptr;
}

void StoredSnapshot::set(std::int64_t number, int field, const std::optional<QString> &value)
{
    const int slot = slotOf(field);
    if (slot < 0)
        return;
    auto at = m_entries.end();
    // A number above the last one is appended, as a load does. Otherwise the entry is found or
    // inserted in order, so with 3 and 7 held, 5 goes between them and a later set for 5 reuses
    // that entry.
    if (m_entries.empty() || m_entries.back().number < number) {
        at = m_entries.insert(m_entries.end(), Entry {number, {}});
    } else {
        at = std::lower_bound(m_entries.begin(), m_entries.end(), number,
                              [](const Entry &entry, std::int64_t n) { return entry.number < n; });
        if (at == m_entries.end() || at->number != number)
            at = m_entries.insert(at, Entry {number, {}});
    }
    at->values[static_cast<std::size_t>(slot)] = value;
}

} // namespace lng
