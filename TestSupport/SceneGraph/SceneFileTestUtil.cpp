/*
 * Moves whole files between disk and memory, reads the factory's live container count, and
 * compares two container graphs field by field. The text functions convert to and from bytes and
 * leave file access to the byte functions. The comparison works from a queue: the root pair goes
 * in first, and each pair taken out has its values compared and its pointer targets paired, which
 * may queue more. Two maps, one per direction, remember which container stands for which, so
 * shared containers and cycles are walked once. Mismatches are collected as text and the walk goes
 * on past them.
 */
#include "SceneFileTestUtil.h"

#include "OSGAttachment.h"
#include "OSGAttachmentMapSFields.h"
#include "OSGFieldContainerFactory.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>

namespace OSGTest
{

using namespace OSG;

std::vector<UInt8> readBytes(const std::string& path)
{
    // A file that can't be opened gives an empty vector, the same result as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<UInt8>& bytes)
{
    // Binary mode keeps line ends as given, so byte counts match on every platform; an existing
    // file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string readText(const std::string& path)
{
    std::vector<UInt8> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeText(const std::string& path, const std::string& text)
{
    writeBytes(path, std::vector<UInt8>(text.begin(), text.end()));
}

UInt32 liveContainers()
{
    return FieldContainerFactory::the()->getNumLiveContainers();
}

namespace
{

class GraphComparer
{
  public:
    std::vector<std::string> run(FieldContainer* expected, FieldContainer* actual)
    {
        pair(expected, actual, "root");
        while(!_work.empty())
        {
            // Copied before the pop, which destroys the queue's element.
            auto item = _work.front();
            _work.pop_front();
            compareFields(item.first, item.second);
        }
        return _errors;
    }

  private:
    std::string name(const FieldContainer* fc) const
    {
        std::ostringstream text;
        text << fc->getType().getName() << "#" << fc->getId();
        return text.str();
    }

    void pair(FieldContainer* expected, FieldContainer* actual, const std::string& where)
    {
        if(expected == nullptr || actual == nullptr)
        {
            if(expected != actual)
                _errors.push_back(where + ": one pointer is null");
            return;
        }
        // An expected container met again must lead to the same actual one. If A is listed twice
        // and the other graph has B, then a copy C, the second visit finds B recorded and reports
        // C.
        auto known = _forward.find(expected);
        if(known != _forward.end())
        {
            if(known->second != actual)
                _errors.push_back(where + ": " + name(expected) + " is not shared the same way");
            return;
        }
        // The opposite case: two expected containers that the actual graph has merged into one.
        if(_backward.count(actual) != 0)
        {
            _errors.push_back(where + ": " + name(actual) + " stands for two containers");
            return;
        }
        // Pairs of different types are not queued, because compareFields applies the expected
        // type's field descriptions to both containers.
        if(&expected->getType() != &actual->getType())
        {
            _errors.push_back(where + ": type " + actual->getType().getName() + " instead of " +
                              expected->getType().getName());
            return;
        }
        // Recorded before the fields are compared, so a cycle leading back here ends at the lookup
        // above.
        _forward[expected] = actual;
        _backward[actual]  = expected;
        _work.emplace_back(expected, actual);
    }

    static std::string valueOf(FieldContainer* fc, const FieldDescriptionBase* desc)
    {
        std::string       text;
        GetFieldHandlePtr handle = desc->createGetHandler(fc);
        if(handle != nullptr && handle->pushValueToString(text))
            return text;
        // Fallback for fields without a text form: the mask limits the binary copy to this one
        // field.
        MemoryBinaryDataHandler bytes;
        fc->copyToBin(bytes, desc->getFieldMask());
        return std::string(bytes.getData().begin(), bytes.getData().end());
    }

    static std::vector<std::pair<UInt32, FieldContainer*>> targetsOf(FieldContainer*             fc,
                                                                     const FieldDescriptionBase* desc)
    {
        std::vector<std::pair<UInt32, FieldContainer*>> targets;
        GetFieldHandlePtr                               handle = desc->createGetHandler(fc);
        if(auto* single = dynamic_cast<GetFCPtrSFieldHandle*>(handle.get()))
            targets.emplace_back(0, single->get());
        else if(auto* multi = dynamic_cast<GetFCPtrMFieldHandle*>(handle.get()))
        {
            for(UInt32 i = 0; i < multi->size(); ++i)
                targets.emplace_back(i, multi->get(i));
        }
        else if(auto* map = dynamic_cast<SFAttachmentPtrMap::GetHandle*>(handle.get()))
        {
            // The map's key travels with each target, so an attachment under another key is
            // reported even if its content matches.
            for(const auto& entry : map->getField()->getValue())
                targets.emplace_back(entry.first, entry.second);
        }
        return targets;
    }

    void compareFields(FieldContainer* expected, FieldContainer* actual)
    {
        const FieldContainerType& type = expected->getType();
        // Field ids start at 1, hence the inclusive upper bound.
        for(UInt32 id = 1; id <= type.getNumFieldDescs(); ++id)
        {
            const FieldDescriptionBase* desc = type.getFieldDesc(id);
            if(desc == nullptr || desc->isInternal() || desc->getFieldType().getClass() == FieldType::ParentPtrField)
                continue;
            std::string where = name(expected) + "." + desc->getName();
            if(!desc->isPtrField())
            {
                std::string a = valueOf(expected, desc), b = valueOf(actual, desc);
                // Only the message is cut to 80 characters; values differing later are still
                // reported, though both excerpts then look alike.
                if(a != b)
                    _errors.push_back(where + ": \"" + b.substr(0, 80) + "\" instead of \"" + a.substr(0, 80) + "\"");
                continue;
            }
            auto a = targetsOf(expected, desc), b = targetsOf(actual, desc);
            // With unequal counts no targets are paired, so containers reachable only through this
            // field stay uncompared.
            if(a.size() != b.size())
            {
                _errors.push_back(where + ": " + std::to_string(b.size()) + " targets instead of " +
                                  std::to_string(a.size()));
                continue;
            }
            for(SizeT i = 0; i < a.size(); ++i)
            {
                if(a[i].first != b[i].first)
                    _errors.push_back(where + ": key " + std::to_string(b[i].first) + " instead of " +
                                      std::to_string(a[i].first));
                pair(a[i].second, b[i].second, where + "[" + std::to_string(i) + "]");
            }
        }
    }

    std::map<FieldContainer*, FieldContainer*>              _forward;
    std::map<FieldContainer*, FieldContainer*>              _backward;
    std::deque<std::pair<FieldContainer*, FieldContainer*>> _work;
    std::vector<std::string>                                _errors;
};

} // namespace

std::vector<std::string> compareGraphs(FieldContainer* expected, FieldContainer* actual)
{
    GraphComparer comparer;
    return comparer.run(expected, actual);
}

} // namespace OSGTest
