#pragma once
// Base of every model: its 16-byte identifier, by which the model registry files it and
// receivers of model events tell whether an event is theirs.

#include <boost/uuid/uuid.hpp>

class VyrModel
{
public:
    // Keeps a non-nil identifier; the nil identifier is replaced by a random (version 4) one.
    explicit VyrModel(const boost::uuids::uuid& id);
    virtual ~VyrModel();

    const boost::uuids::uuid& getId() const { return m_id; }

private:
    boost::uuids::uuid m_id;
};
