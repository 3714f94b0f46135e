#include "OSGShaderStageWeigher.h"

#include "OSGShaderTokenWeight.h"
#include "OSGShaderTreeWeight.h"

#include <algorithm>
#include <memory>

namespace OSG
{

namespace
{

// The first line of what the front end said, for the log.
std::string firstError(const std::string& log)
{
    std::size_t at = log.find("ERROR: ");
    if(at == std::string::npos)
        at = 0;
    const std::size_t end = log.find('\n', at);
    return log.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

} // namespace

StageWeighing weighStage(ShaderStage stage, const std::vector<std::string>& texts, UInt64 room)
{
    StageWeighing weighing;
    // The driver's parser holds each statement as written before anything is folded.
    std::vector<std::string> preprocessed(texts.size());
    for(std::size_t i = 0; i < texts.size(); ++i)
    {
        std::string log;
        if(!preprocessShaderText(texts[i], stage, preprocessed[i], log) && preprocessed[i].empty())
        {
            // Nothing to weigh: the driver's preprocessor may read what the front end's refuses.
            weighing.failed = true;
            weighing.note   = "the front end's preprocessor refuses it: " + firstError(log);
            return weighing;
        }
        weighing.stackBytes = std::max(weighing.stackBytes, writtenExpressionStack(preprocessed[i]));
    }
    // Too deep as written: the trees are no shallower, and reading them would take the front end
    // memory for nothing.
    if(weighing.stackBytes > room)
        return weighing;

    std::vector<std::unique_ptr<ShaderFrontEndText>> parsed;
    std::vector<TIntermNode*>                        trees;
    weighing.parsed = true;
    for(const std::string& text : texts)
    {
        parsed.push_back(std::make_unique<ShaderFrontEndText>(text, stage));
        if(!parsed.back()->parsed())
        {
            weighing.parsed = false;
            weighing.note   = firstError(parsed.back()->log());
            break;
        }
        trees.push_back(parsed.back()->tree());
    }
    if(weighing.parsed)
    {
        const ShaderTreeWeight tree  = weighShaderTrees(trees);
        weighing.stackBytes          = std::max(weighing.stackBytes, tree.stackBytes);
        weighing.nodes               = tree.nodes;
        weighing.temporaryComponents = tree.temporaryComponents;
        weighing.otherComponents     = tree.otherComponents;
        return weighing;
    }
    parsed.clear();
    const TokenBound bound       = tokenBound(preprocessed);
    weighing.stackBytes          = std::max(weighing.stackBytes, bound.stackBytes);
    weighing.nodes               = bound.nodes;
    weighing.temporaryComponents = bound.temporaryComponents;
    weighing.otherComponents     = bound.otherComponents;
    return weighing;
}

} // namespace OSG
