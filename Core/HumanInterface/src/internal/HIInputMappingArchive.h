#pragma once
// How mapping files lay out a mapping in a Boost.Serialization XML archive: "map" holding the
// list "tempList" of entries, each with the handler's and action's names and two bindings.
// Bindings are written in class version 1 (type, modifiers, key, buttons); version 0 files, whose
// bindings hold one "param" for the key or the buttons, are still read. The list of entries is
// laid out as Boost's own list form, but read against the size of the file: a count the file
// cannot hold is refused before any entry exists. Every element is read through element(), which
// checks that the file's next element bears the name the layout expects, and that its closing tag
// closes it.

#include "HIInputMapper.h"
#include "HIMappingFileElements.h"

#include <boost/archive/basic_archive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

#include <cstddef>
#include <list>
#include <stdexcept>
#include <string>

BOOST_CLASS_VERSION(HI::InputEvent, 1)
BOOST_CLASS_TRACKING(HI::InputEvent, boost::serialization::track_never)
BOOST_CLASS_VERSION(HI::InputMapper::InputActionToInputEventMapping::FileEntry, 0)
BOOST_CLASS_TRACKING(HI::InputMapper::InputActionToInputEventMapping::FileEntry, boost::serialization::track_never)
BOOST_CLASS_VERSION(std::list<HI::InputMapper::InputActionToInputEventMapping::FileEntry>, 0)
BOOST_CLASS_TRACKING(std::list<HI::InputMapper::InputActionToInputEventMapping::FileEntry>,
                     boost::serialization::track_never)
BOOST_CLASS_VERSION(HI::InputMapper::InputActionToInputEventMapping, 0)
BOOST_CLASS_TRACKING(HI::InputMapper::InputActionToInputEventMapping, boost::serialization::track_never)

namespace HI {

// How many entries the file being read may list: an entry takes far more than MinEntryBytes in
// any file (the tags of the entry and its fields alone take over a hundred bytes).
struct MappingFileEntryBudget
{
    static constexpr std::size_t MinEntryBytes = 64;
    std::size_t fileBytes = 0;

    std::size_t maxEntries() const { return fileBytes / MinEntryBytes; }
};

// The budget an input archive reading a mapping file carries (none set: no entries at all).
template <class Archive>
MappingFileEntryBudget& mappingFileEntryBudget(Archive& ar)
{
    static char key;
    return ar.template get_helper<MappingFileEntryBudget>(&key);
}

// The element names of the file an input archive reads (none set: no elements at all).
template <class Archive>
MappingFileElements& mappingFileElements(Archive& ar)
{
    static char key;
    return ar.template get_helper<MappingFileElements>(&key);
}

// Whether the reading of the archive got as far as applying the file's entries: a failure after
// that point (in the closing part of "map") leaves them applied.
struct MappingFileApplied
{
    bool applied = false;
};

template <class Archive>
MappingFileApplied& mappingFileApplied(Archive& ar)
{
    static char key;
    return ar.template get_helper<MappingFileApplied>(&key);
}

// Writes or reads `value` as the element `name`; reading checks the file's next element first and
// its closing tag after its content.
template <class Archive, class T>
void element(Archive& ar, const char* name, T& value)
{
    if constexpr (Archive::is_loading::value) {
        const std::size_t index = mappingFileElements(ar).expect(name);
        ar& boost::serialization::make_nvp(name, value);
        mappingFileElements(ar).closed(index);
    } else {
        ar& boost::serialization::make_nvp(name, value);
    }
}

} // namespace HI

namespace boost {
namespace serialization {

template <class Archive>
void save(Archive& ar, const HI::InputEvent& event, const unsigned int /*version*/)
{
    const std::int32_t type = event.m_type;
    HI::element(ar, "m_type", type);
    HI::element(ar, "m_modifier", event.m_modifier);
    HI::element(ar, "m_key", event.m_key);
    HI::element(ar, "m_mouseButtons", event.m_mouseButtons);
}

template <class Archive>
void load(Archive& ar, HI::InputEvent& event, const unsigned int version)
{
    std::int32_t type = 0;
    HI::element(ar, "m_type", type);
    event.m_type = static_cast<HI::InputEventType>(type);
    HI::element(ar, "m_modifier", event.m_modifier);
    if (version == 0) {
        std::uint32_t param = 0;
        HI::element(ar, "param", param);
        if (event.m_type == HI::Key)
            event.m_key = static_cast<std::int32_t>(param);
        else
            event.m_mouseButtons = param;
        return;
    }
    HI::element(ar, "m_key", event.m_key);
    HI::element(ar, "m_mouseButtons", event.m_mouseButtons);
}

template <class Archive>
void serialize(Archive& ar, HI::InputMapper::InputActionToInputEventMapping::FileEntry& entry,
               const unsigned int /*version*/)
{
    HI::element(ar, "m_actionHandler", entry.m_actionHandler);
    HI::element(ar, "m_actionName", entry.m_actionName);
    HI::element(ar, "m_input1", entry.m_input1);
    HI::element(ar, "m_input2", entry.m_input2);
}

using FileEntryList = std::list<HI::InputMapper::InputActionToInputEventMapping::FileEntry>;

template <class Archive>
void save(Archive& ar, const FileEntryList& entries, const unsigned int /*version*/)
{
    const collection_size_type count(entries.size());
    HI::element(ar, "count", count);
    const item_version_type item_version(version<FileEntryList::value_type>::value);
    HI::element(ar, "item_version", item_version);
    for (const FileEntryList::value_type& entry : entries)
        HI::element(ar, "item", entry);
}

template <class Archive>
void load(Archive& ar, FileEntryList& entries, const unsigned int /*version*/)
{
    collection_size_type count;
    HI::element(ar, "count", count);
    item_version_type item_version(0);
    if (boost::archive::library_version_type(3) < ar.get_library_version())
        HI::element(ar, "item_version", item_version);
    const HI::MappingFileEntryBudget& budget = HI::mappingFileEntryBudget(ar);
    if (count > budget.maxEntries())
        throw std::length_error("it lists " + std::to_string(static_cast<std::size_t>(count))
                                + " entries, more than its " + std::to_string(budget.fileBytes) + " bytes can hold");
    for (std::size_t i = 0; i < count; ++i) {
        FileEntryList::value_type entry;
        HI::element(ar, "item", entry);
        entries.push_back(std::move(entry));
    }
}

template <class Archive>
void serialize(Archive& ar, FileEntryList& entries, const unsigned int version)
{
    split_free(ar, entries, version);
}

template <class Archive>
void save(Archive& ar, const HI::InputMapper::InputActionToInputEventMapping& mapping, const unsigned int /*version*/)
{
    const std::list<HI::InputMapper::InputActionToInputEventMapping::FileEntry> tempList = mapping.toFileEntries();
    HI::element(ar, "tempList", tempList);
}

// The whole list is read before anything is applied, so a file that breaks off in the middle
// leaves the bindings as they were; one that breaks off after the list has them applied.
template <class Archive>
void load(Archive& ar, HI::InputMapper::InputActionToInputEventMapping& mapping, const unsigned int /*version*/)
{
    std::list<HI::InputMapper::InputActionToInputEventMapping::FileEntry> tempList;
    HI::element(ar, "tempList", tempList);
    mapping.apply(tempList);
    HI::mappingFileApplied(ar).applied = true;
}

} // namespace serialization
} // namespace boost

BOOST_SERIALIZATION_SPLIT_FREE(HI::InputEvent)
BOOST_SERIALIZATION_SPLIT_FREE(HI::InputMapper::InputActionToInputEventMapping)
