/*
 * Compares whole shader texts, not file names, with three sets kept in one process-wide record.
 * isShippedProgram walks a chunk's shader objects and, for a simple chunk, its own strings; it
 * hands texts to isShippedText and define blocks to areShippedDefines, which parses them line by
 * line. A text that comes from code must be registered with addCompiledText or addMadeText before
 * it is looked up. One mutex guards the sets.
 */
#include "OSGShippedShaders.h"

#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGShaderShadowMapEngine.h"
#include "OSGSimpleSHLChunk.h"

#include <cctype>
#include <deque>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace OSG
{

namespace ShippedShaders
{

// Written at build time from Media/shader (tools/embed_shaders.py); ends with an entry of no name.
extern const ShippedFile shippedFiles[];

namespace
{

// What the made texts may hold: a blur's texts follow the view's size, and each size makes two.
constexpr std::size_t MostMadeTexts = 256;

struct Known
{
    std::mutex                           mutex;
    // Views into the embedded table, not copies, so the table's bytes must outlive this record.
    std::unordered_set<std::string_view> fileTexts;
    std::unordered_set<std::string>      compiled;
    std::unordered_set<std::string>      made;
    // The same texts as in made, oldest first, so the next one to drop is at the front.
    std::deque<std::string>              madeOrder;

    Known()
    {
        for(const ShippedFile* file = shippedFiles; file->name != nullptr; ++file)
            fileTexts.emplace(file->text, file->size);
        // The scene graph's own: the shadow-map engine's programs.
        compiled.insert(ShaderShadowMapEngine::ShadowFragmentSource);
        compiled.insert(ShaderShadowMapEngine::DepthOnlyVertexSource);
        compiled.insert(ShaderShadowMapEngine::DepthOnlyFragmentSource);
    }
};

Known& known()
{
    // Built on first use, which the language makes thread-safe, and never deleted, so code running
    // during static destruction can still use it.
    static Known* const k = new Known;
    return *k;
}

bool isName(std::string_view word)
{
    if(word.empty() || std::isdigit(static_cast<unsigned char>(word[0])) != 0)
        return false;
    for(char c : word)
    {
        // The cast matters: isalnum on a negative char is undefined, and bytes above 127 are
        // negative where char is signed.
        if(std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_')
            return false;
    }
    return true;
}

bool isNumber(std::string_view word, unsigned long most)
{
    // At most six digits, so std::stoul can't overflow and throw. Leading zeros count: 000255
    // passes a limit of 255, 0000255 does not.
    if(word.empty() || word.size() > 6)
        return false;
    for(char c : word)
    {
        if(std::isdigit(static_cast<unsigned char>(c)) == 0)
            return false;
    }
    return std::stoul(std::string(word)) <= most;
}

// The words of `line`, split at blanks.
std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t                   at = 0;
    while(at < line.size())
    {
        while(at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        const std::size_t start = at;
        while(at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
            ++at;
        if(at > start)
            words.push_back(line.substr(start, at - start));
    }
    return words;
}

bool isShippedDefineLine(std::string_view line)
{
    const std::vector<std::string_view> words = wordsOf(line);
    if(words.empty())
        return true;
    if(words[0] == "#version")
        return (words.size() == 2 || (words.size() == 3 && isName(words[2]))) && words.size() >= 2 &&
               isNumber(words[1], 999);
    // For example, #define TAPS 9 passes, while #define F(x) fails on its bracket and #define N
    // 300 on the limit.
    if(words[0] != "#define" || words.size() < 2 || words.size() > 3 || !isName(words[1]))
        return false;
    return words.size() == 2 || isName(words[2]) || isNumber(words[2], 255);
}

bool isShippedShader(const ShaderProgram* shader)
{
    // A null object or an empty text passes, as there is nothing to look up; isShippedProgram
    // tracks separately whether it met a real text.
    return shader == nullptr || shader->getProgram().empty() ||
           (isShippedText(shader->getProgram()) && areShippedDefines(shader->getDefines()));
}

} // namespace

bool isShippedText(const std::string& text)
{
    Known&                      k = known();
    std::lock_guard<std::mutex> lock(k.mutex);
    return k.fileTexts.count(text) != 0 || k.compiled.count(text) != 0 || k.made.count(text) != 0;
}

bool areShippedDefines(const std::string& defines)
{
    std::string_view rest(defines);
    while(!rest.empty())
    {
        const std::size_t end = rest.find('\n');
        if(!isShippedDefineLine(rest.substr(0, end)))
            return false;
        // Needed for a last line without a newline: npos + 1 wraps to 0, so remove_prefix would
        // drop nothing and the loop would never end.
        if(end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return true;
}

bool isShippedProgram(const ShaderProgramChunk* chunk)
{
    if(chunk == nullptr)
        return false;
    bool any = false;
    for(const MFUnrecShaderProgramPtr* list :
        {chunk->getMFVertexShader(), chunk->getMFGeometryShader(), chunk->getMFFragmentShader()})
    {
        for(UInt32 i = 0; i < list->size(); ++i)
        {
            if(!isShippedShader((*list)[i]))
                return false;
            any = any || ((*list)[i] != nullptr && !(*list)[i]->getProgram().empty());
        }
    }
    if(const auto* shl = dynamic_cast<const SimpleSHLChunk*>(chunk))
    {
        for(const std::string* text :
            {&shl->getVertexProgram(), &shl->getGeometryProgram(), &shl->getFragmentProgram()})
        {
            if(text->empty())
                continue;
            if(!isShippedText(*text))
                return false;
            any = true;
        }
    }
    return any;
}

void addCompiledText(const std::string& text)
{
    Known&                      k = known();
    std::lock_guard<std::mutex> lock(k.mutex);
    k.compiled.insert(text);
}

void addMadeText(const std::string& text)
{
    Known&                      k = known();
    std::lock_guard<std::mutex> lock(k.mutex);
    // A text already held keeps its place; queuing it twice would let the deque and the set drift
    // apart.
    if(!k.made.insert(text).second)
        return;
    k.madeOrder.push_back(text);
    while(k.madeOrder.size() > MostMadeTexts)
    {
        // Erase comes before the pop because the key is read from the deque's front. The 257th
        // text pushes out the first.
        k.made.erase(k.madeOrder.front());
        k.madeOrder.pop_front();
    }
}

std::vector<ShippedFile> files()
{
    std::vector<ShippedFile> list;
    for(const ShippedFile* file = shippedFiles; file->name != nullptr; ++file)
        list.push_back(*file);
    return list;
}

std::vector<std::string> texts()
{
    Known&                      k = known();
    std::lock_guard<std::mutex> lock(k.mutex);
    std::vector<std::string>    list;
    // Copied under the lock, so the list stays valid when a made text is dropped later; a text
    // held in two sets appears twice.
    for(std::string_view text : k.fileTexts)
        list.emplace_back(text);
    list.insert(list.end(), k.compiled.begin(), k.compiled.end());
    list.insert(list.end(), k.made.begin(), k.made.end());
    return list;
}

} // namespace ShippedShaders

} // namespace OSG
