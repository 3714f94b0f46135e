/*
 * Routes image reads and writes to the file type registered for a suffix. The single handler
 * registers its types when it is first asked for, and a map from lower-case suffix to type serves
 * the lookups after that. Reads and writes by file name pass through typeFor(), which logs its own
 * refusals, and then run the type's operation inside guarded(), so that a failed allocation
 * becomes a logged reason. Reading from memory looks the suffix up directly, and writing goes
 * through a temporary file. The handler also stores the decode budget, taken from the environment
 * or set by a caller.
 */
#include "OSGImageFileHandler.h"

#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGStbImageFileType.h"
#include "OSGTIFImageFileType.h"

#include "AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>

namespace OSG
{

namespace
{
// The text after the last dot of the file's name, in lower case ("" when none).
std::string suffixOf(const std::string& fileName)
{
    const std::string::size_type slash = fileName.find_last_of('/');
    const std::string::size_type dot   = fileName.find_last_of('.');
    // A dot before the last slash belongs to a directory: "maps.v2/stone" has no suffix, while
    // "maps.v2/stone.PNG" gives "png".
    if(dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string suffix = fileName.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can have for bytes above 127.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return suffix;
}

// Runs a file type's read or write. A file may declare a size no memory can hold (a
// corrupt or hostile header): the allocation failure becomes the reason, never an
// exception out of the library.
template <class Operation> bool guarded(Operation operation, std::string& reason)
{
    try
    {
        // When the operation itself returns false, the reason it wrote is kept; only an exception
        // replaces it.
        return operation();
    }
    catch(const std::bad_alloc&)
    {
        // Must come before the general handler, since std::bad_alloc derives from std::exception.
        reason = "the pixels do not fit into memory";
    }
    catch(const std::exception& e)
    {
        reason = std::string("the pixels cannot be held (") + e.what() + ")";
    }
    return false;
}

// The budget the environment gives (OSG_IMAGE_BUDGET_MIB, a whole number of MiB), else
// the default.
UInt64 budgetFromEnvironment()
{
    const char* text = std::getenv("OSG_IMAGE_BUDGET_MIB");
    if(text == nullptr || *text == '\0')
        return ImageFileHandler::DefaultDecodeBudget;
    char*                    end = nullptr;
    const unsigned long long mib = std::strtoull(text, &end, 10);
    // Refuses text without digits, text with something after the number such as "256MB", and 0.
    // The upper limit keeps the shift below within 2^60. A number too long for strtoull comes back
    // as the largest value and fails the same test, as does "-1", which wraps around to it.
    if(end == text || *end != '\0' || mib == 0 || mib > (UInt64(1) << 40))
    {
        SWARNING << "ImageFileHandler: OSG_IMAGE_BUDGET_MIB=\"" << text
                 << "\" is no number of MiB above 0; the decode budget stays at "
                 << (ImageFileHandler::DefaultDecodeBudget >> 20) << " MiB." << endLog;
        return ImageFileHandler::DefaultDecodeBudget;
    }
    // Turns MiB into bytes: 512 becomes 536870912.
    return static_cast<UInt64>(mib) << 20;
}
} // namespace

ImageFileHandler* ImageFileHandler::the()
{
    // Made on the first call, which is also when the environment is read; C++ makes sure that this
    // happens once even if threads race for it.
    static ImageFileHandler handler;
    return &handler;
}

ImageFileHandler::ImageFileHandler() : _decodeBudget(budgetFromEnvironment())
{
    for(std::unique_ptr<ImageFileType>& type : makeStbImageFileTypes())
        addType(std::move(type));
    // Registered last, so it would win any suffix that an earlier type also claims.
    addType(std::unique_ptr<ImageFileType>(new TIFImageFileType));
}

void ImageFileHandler::setDecodeBudget(UInt64 bytes)
{
    // 0 reads the environment variable again at this moment; any other value is taken as it is.
    _decodeBudget = bytes != 0 ? bytes : budgetFromEnvironment();
}

void ImageFileHandler::addType(std::unique_ptr<ImageFileType> type)
{
    // The map must be filled before the move below leaves `type` null. Its plain pointers stay
    // good as the vector grows, since only the unique_ptrs move, not the types. Suffixes have to
    // be registered in lower case, because lookups convert theirs; one registered twice goes to
    // the later type.
    for(const std::string& suffix : type->getSuffixList())
        _suffixTypeMap[suffix] = type.get();
    _types.push_back(std::move(type));
}

Int32 ImageFileHandler::getSuffixList(std::list<const Char8*>& suffixList, UInt32 flags) const
{
    Int32 count = 0;
    for(const auto& entry : _suffixTypeMap)
    {
        // A type must have all the bits asked for: flags of 3 list only formats that both read and
        // write, and 0 lists all of them.
        if((entry.second->getFlags() & flags) == flags)
        {
            suffixList.push_back(entry.first.c_str());
            ++count;
        }
    }
    return count;
}

ImageFileType* ImageFileHandler::getFileType(const Char8* fileName) const
{
    if(fileName == nullptr)
        return nullptr;
    const auto it = _suffixTypeMap.find(suffixOf(fileName));
    return it != _suffixTypeMap.end() ? it->second : nullptr;
}

ImageFileType* ImageFileHandler::typeFor(const Char8* operation, bool haveImage, const Char8* fileName,
                                         UInt32 flag) const
{
    if(!haveImage || fileName == nullptr || *fileName == '\0')
    {
        SWARNING << "ImageFileHandler::" << operation << ": " << (haveImage ? "no file name" : "no image") << " given."
                 << endLog;
        return nullptr;
    }
    ImageFileType* type = getFileType(fileName);
    if(type == nullptr || (type->getFlags() & flag) == 0)
    {
        // Any flag other than the read flag is reported as a writer.
        const char* role = flag == ImageFileType::OSG_READ_SUPPORTED ? "reader" : "writer";
        SWARNING << "ImageFileHandler::" << operation << ": no image " << role << " for the suffix \""
                 << printableForLog(suffixOf(fileName)) << "\" of '" << printableForLog(fileName) << "'." << endLog;
        return nullptr;
    }
    return type;
}

bool ImageFileHandler::read(Image* image, const Char8* fileName)
{
    ImageFileType* type = typeFor("read", image != nullptr, fileName, ImageFileType::OSG_READ_SUPPORTED);
    std::string    reason;
    // typeFor() has already logged why, so nothing is added here.
    if(type == nullptr)
        return false;
    if(!guarded([&] { return type->read(image, fileName, reason); }, reason))
    {
        SWARNING << "ImageFileHandler::read: cannot read '" << printableForLog(fileName) << "' as " << type->getName()
                 << ": " << reason << "." << endLog;
        return false;
    }
    return true;
}

bool ImageFileHandler::read(Image* image, const UInt8* data, UInt64 size, const std::string& suffix,
                            const std::string& name)
{
    // The suffix is expected without its dot: "PNG" finds the png type, while ".png" is not found
    // and takes the fallback below.
    std::string lower = suffix;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Without a known suffix the content decides: the stb formats tell themselves apart.
    auto it = _suffixTypeMap.find(lower);
    if(it == _suffixTypeMap.end())
        it = _suffixTypeMap.find("png");
    std::string reason;
    // The tests come first because the call below dereferences both `it` and the data it is given.
    if(image == nullptr || data == nullptr || it == _suffixTypeMap.end())
        reason = "no image or no data given";
    else if(guarded([&] { return it->second->readMemory(image, data, size, reason); }, reason))
        return true;
    SWARNING << "ImageFileHandler::read: cannot read the image '" << printableForLog(name) << "': " << reason << "."
             << endLog;
    return false;
}

bool ImageFileHandler::write(const Image* image, const Char8* fileName)
{
    ImageFileType* type = typeFor("write", image != nullptr, fileName, ImageFileType::OSG_WRITE_SUPPORTED);
    std::string    reason;
    if(type == nullptr)
        return false;
    // Whole or not at all: the format writes a temporary file beside the file, renamed over
    // it once complete, so a program killed part-way leaves the earlier file (an export's
    // image of the last time) instead of a cut one.
    Util::AtomicFile file;
    // The order is what protects the existing file: commit() runs only after both open() and the
    // type's write have succeeded. The type was chosen from `fileName`, so the suffix of the
    // temporary path plays no part in that choice.
    if(!file.open(fileName, reason) ||
       !guarded([&] { return type->write(image, file.getTemporaryPath(), reason); }, reason) || !file.commit(reason))
    {
        SWARNING << "ImageFileHandler::write: cannot write '" << fileName << "' as " << type->getName() << ": "
                 << reason << "." << endLog;
        return false;
    }
    return true;
}

} // namespace OSG
