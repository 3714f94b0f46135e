/*
 * Holds the create, hang and remove steps shared by the primitive commands; a derived class
 * supplies only its parameters, makeNode() and className(). m_created separates the one making of
 * the node from the repeated hanging.
 */
#include "GeometryCreateSimple.h"

#include "Logger.h"
#include "OSGGeometry.h"

namespace MODCMD {

GeometryCreateSimple::~GeometryCreateSimple() = default;

bool GeometryCreateSimple::isUndoable()
{
    return true;
}

void GeometryCreateSimple::setParent(OSG::NodeRecPtr parent)
{
    m_parent = std::move(parent);
}

bool GeometryCreateSimple::prepare()
{
    if (!m_parent) {
        VLOG_WARN << className() << "::prepare: No parent given; nothing created.";
        return false;
    }
    if (m_created)
        return true;
    if (m_parametersValid)
        m_createdNode = makeNode();
    // Refused parameters skip the maker and leave the node null, so they end in the same refusal
    // as a maker that returns null.
    if (!m_createdNode) {
        VLOG_WARN << className() << "::prepare: The parameters give no shape; nothing created.";
        return false;
    }
    m_created = true;
    return true;
}

void GeometryCreateSimple::applyRedoChanges()
{
    // Run directly, without the model's preparation: the maker runs now.
    if (!m_created && !prepare())
        return;
    if (auto* geometry = dynamic_cast<OSG::Geometry*>(m_createdNode->getCore()))
        geometry->setMaterial(nullptr);
    m_parent->addChild(m_createdNode);
}

void GeometryCreateSimple::applyUndoChanges()
{
    // m_created comes first because it guarantees a non-null m_createdNode, which is dereferenced
    // next.
    if (m_created && m_parent && m_createdNode->getParent() == m_parent)
        m_parent->subChild(m_createdNode);
}

} // namespace MODCMD
