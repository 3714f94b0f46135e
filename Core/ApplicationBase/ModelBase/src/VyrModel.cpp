/*
 * Settles the identifier while the model is constructed; there is no setter, so a filed model
 * keeps its identity.
 */
#include "VyrModel.h"

#include <boost/uuid/random_generator.hpp>

namespace {

boost::uuids::uuid identifierFor(const boost::uuids::uuid& id)
{
    if (!id.is_nil())
        return id;
    boost::uuids::random_generator_mt19937 generator;
    return generator();
}

} // namespace

VyrModel::VyrModel(const boost::uuids::uuid& id)
    : m_id(identifierFor(id))
{}

VyrModel::~VyrModel() = default;
