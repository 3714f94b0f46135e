/*
 * Creates plug-in objects from the records in the kernel's registry and keeps them in one list, in
 * the order they were finished, each with a flag for who deletes it. The constructor has the
 * libraries loaded first, since every creation looks its class up in that registry. The start-up
 * pass orders the records by instantiation hint, after pio.cfg has had its say, and sends each
 * through the same creation path as a single request. Look-up and destruction work on the list,
 * and the destructor empties it from the back.
 */
#include "PluginFactory.h"

#include "Format.h"
#include "IKernel.h"
#include "Logger.h"
#include "PluginInstanceInfo.h"
#include "PluginRegistration.h"
#include "PluginRegistry.h"
#include "RegularFile.h"
#include "Uuid.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <sstream>
#include <vector>

namespace {

// Returns a reference, so the empty name is a static that outlives the call.
const std::string& registrationName(const IPlugin* instance)
{
    static const std::string none;
    const PluginRegistration* registration = instance ? instance->getRegistration() : nullptr;
    return registration ? registration->name : none;
}

bool carriesClass(const IPlugin* instance, const boost::uuids::uuid& classId)
{
    const PluginRegistration* registration = instance->getRegistration();
    // Compares the identifiers, not the pointers to them, so a caller's own copy matches. A record
    // without an identifier matches nothing.
    return registration && registration->classId && *registration->classId == classId;
}

// Reads a hint the way a stream reads an int, but leaves `hint` alone when that fails or the
// number is out of range.
void parseHint(const std::string& word, int& hint)
{
    const char* begin = word.data();
    const char* end = begin + word.size();
    // std::from_chars takes no leading plus sign, which a stream would accept: "+50" has to lose
    // it to give 50.
    if (begin != end && *begin == '+')
        ++begin;
    int value = 0;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    // Trailing text is ignored, so "12ab" gives 12, while "abc" and 99999999999 fail and leave the
    // hint as it was.
    if (result.ec == std::errc() && result.ptr != begin)
        hint = value;
}

} // namespace

InstantiationBand instantiationBand(int hint)
{
    static const InstantiationBand bands[] = {
        {"BASE", 100}, {"UTIL", 1000}, {"SCENE", 10000}, {"UI", 100000}, {"APP", 1000000}, {"UNDEF", INT_MAX},
    };
    // The limits rise and are inclusive, so the first match is the narrowest band: 100 is still
    // BASE, 101 is UTIL.
    for (const InstantiationBand& band : bands)
        if (hint <= band.limit)
            return band;
    return bands[5];
}

PluginFactory::PluginFactory(IKernel* kernel)
    : m_kernel(kernel)
{
    if (m_kernel)
        PluginRegistry::loadAll(*m_kernel);
}

PluginFactory::~PluginFactory()
{
    destroyAllInstances();
}

IPlugin* PluginFactory::createInstance(const boost::uuids::uuid& classId, PluginInstanceInfo* info, bool externalOwner)
{
    const PluginRegistry* registry = m_kernel ? m_kernel->getPluginRegistry() : nullptr;
    if (!registry)
        return nullptr;
    auto found = std::find_if(registry->begin(), registry->end(),
                              [&](const PluginRegistration* r) { return r->classId && *r->classId == classId; });
    if (found == registry->end())
        return nullptr;
    const PluginRegistration& registration = **found;
    IPlugin* instance = nullptr;
    try {
        instance = registration.factory ? registration.factory(m_kernel, info) : nullptr;
    } catch (...) {
        // Failing by exception, by a null result or for want of a factory all end in the one error
        // path below.
        instance = nullptr; // a factory must not throw; treat it as a failed creation
    }
    if (!instance) {
        VLOG_ERROR << "Failed initializing plugin " << registration.name << "\n";
        return nullptr;
    }
    // Listed only once its constructor is done. A plug-in that creates another one while being
    // built therefore comes after it in the list and is destroyed before it.
    m_instances.push_back({instance, !externalOwner});
    return instance;
}

void PluginFactory::createOneInstanceOfAll()
{
    // A repeated call only warns: it goes on and creates a further instance of each eligible
    // class.
    if (m_createdAll)
        VLOG_WARN << "PluginFactory::createOneInstanceOfAll() invoked multiple times, intended?\n";
    m_createdAll = true;
    if (!m_kernel || !m_kernel->getPluginRegistry())
        return;

    const std::map<boost::uuids::uuid, int> overrides = readInstantiationOverrides();
    std::vector<std::pair<const PluginRegistration*, int>> pending;
    for (const PluginRegistration* registration : *m_kernel->getPluginRegistry()) {
        const std::string id = registration->classId ? Util::uuidToString(*registration->classId) : std::string();
        // Tested before the overrides are applied, so pio.cfg cannot switch on a class that is
        // registered without automatic creation.
        if (!registration->autoCreate) {
            VLOG_INFO << "Skip autocreation of " << registration->name << ", uuid: " << id;
            continue;
        }
        int hint = registration->instantiationHint;
        if (registration->classId) {
            auto over = overrides.find(*registration->classId);
            if (over != overrides.end())
                hint = over->second;
        }
        pending.emplace_back(registration, hint);
    }
    // Stable, so records with equal hints keep their order in the registry.
    std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.second < b.second; });

    for (const auto& [registration, hint] : pending) {
        // A hint of 0 in pio.cfg is thus enough to keep a plug-in from being created here.
        if (hint < 1) {
            VLOG_INFO << "Skip instantiation of " << registration->name << " (DISABLED)";
            continue;
        }
        const InstantiationBand band = instantiationBand(hint);
        // Logs the distance to the band's upper limit, which is zero or negative: 9500 shows as
        // SCENE -500, 10000 as SCENE +0.
        VLOG_INFO << Util::format("Instantiate %s (%s %+d)\n", registration->name.c_str(), band.name,
                                  hint - band.limit);
        if (!registration->classId)
            continue;
        // The info ends with this loop step, so a plug-in has to copy what it needs during
        // construction, as the Plugin base does with the name.
        PluginInstanceInfo info(registration->name + "_Default");
        createInstance(*registration->classId, &info, false);
    }
}

IPlugin* PluginFactory::getDefaultInstance(const boost::uuids::uuid& classId, bool externalOwner)
{
    // An existing instance keeps the owner it was created with; externalOwner counts only for a
    // new one.
    if (IPlugin* existing = findInstance(classId))
        return existing;
    PluginInstanceInfo info("Default");
    return createInstance(classId, &info, externalOwner);
}

IPlugin* PluginFactory::findInstance(const boost::uuids::uuid& classId) const
{
    for (const Entry& entry : m_instances)
        if (carriesClass(entry.instance, classId))
            return entry.instance;
    return nullptr;
}

bool PluginFactory::destroyInstance(IPlugin* instance)
{
    // Compares addresses without following them, so a pointer to an instance already gone is
    // simply not found.
    auto it = std::find_if(m_instances.begin(), m_instances.end(),
                           [instance](const Entry& e) { return e.instance == instance; });
    if (it == m_instances.end()) {
        VLOG_ERROR << "Plugin " << static_cast<const void*>(instance) << " not found.\n";
        return false;
    }
    if (it->ownedByFactory) {
        VLOG_ERROR << "Plugin " << static_cast<const void*>(instance) << " no external owner.\n";
        return false;
    }
    // Leaves the list before it is deleted, so its destructor cannot get itself back from the
    // factory.
    m_instances.erase(it);
    destroyPlugin(instance);
    return true;
}

void PluginFactory::destroyAllInstances()
{
    // Last created first; entries leave the list one by one, so a plug-in destructor that asks
    // the factory for instances sees only live ones.
    while (!m_instances.empty()) {
        const Entry entry = m_instances.back();
        m_instances.pop_back();
        if (entry.ownedByFactory) {
            VLOG_INFO << "Destroy " << registrationName(entry.instance) << "...\n";
            destroyPlugin(entry.instance);
        } else {
            VLOG_INFO << "Skip destroy " << registrationName(entry.instance) << ", external owner.\n";
        }
    }
}

std::list<IPlugin*> PluginFactory::getInstances() const
{
    // A list of its own, so the caller can create or destroy instances while walking it.
    std::list<IPlugin*> result;
    for (const Entry& entry : m_instances)
        result.push_back(entry.instance);
    return result;
}

std::map<boost::uuids::uuid, int> PluginFactory::readInstantiationOverrides() const
{
    std::map<boost::uuids::uuid, int> overrides;
    if (!m_kernel)
        return overrides;
    const std::string name = m_kernel->getPluginDirectory() + "/pio.cfg";
    // Only a regular file of bounded size: a named pipe would block the start for good.
    std::string text;
    std::string error;
    if (!Util::RegularFile::read(name, Util::RegularFile::MaxSettingsBytes, text, error)) {
        // A missing file is the normal case and stays silent; only one that exists but cannot be
        // read is reported.
        if (Util::RegularFile::exists(name))
            VLOG_WARN << "PIO: " << error << "; the instantiation hints stand.\n";
        return overrides;
    }
    std::istringstream in(text);

    char buffer[1023];
    while (in.good()) {
        // Room for 1022 characters: a longer line is cut, still read, and ends the file.
        in.getline(buffer, sizeof buffer);
        const std::string line(buffer);
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string word = "invalid";
        std::string hintWord;
        words >> word >> hintWord;
        // The length picks the notation, as 35 characters set the parser's second argument. Lines
        // whose first word has another length are skipped without a message.
        if (word.size() != 35 && word.size() != 36)
            continue;
        bool parsed = false;
        const boost::uuids::uuid id = Util::uuidFromString(word, word.size() == 35, &parsed);
        if (!parsed) {
            VLOG_ERROR << "PIO: failed parsing uuid " << word << " in " << name << "\n";
            continue;
        }
        // INT_MAX marks a hint that is missing or unreadable, so 2147483647 written out in the
        // file is refused as well.
        int hint = INT_MAX;
        parseHint(hintWord, hint);
        if (hint == INT_MAX) {
            VLOG_ERROR << "PIO: cannot parse instantiation hint for " << word << "\n";
            continue;
        }
        VLOG_INFO << "PIO: " << word << " set instantiation hint " << hint << "\n";
        // emplace keeps an entry that is already there: of several lines for one class the first
        // counts.
        overrides.emplace(id, hint);
    }
    return overrides;
}
