#pragma once
// Checks of the registration record a plug-in library of ours makes for its one class.

#include "PluginRegistration.h"
#include "PluginRegistry.h"

#include <gtest/gtest.h>

#include <boost/uuid/uuid.hpp>

#include <string>

// The registry's only record, checked against the given name, class id, description and
// instantiation hint, with an author, version 1, created automatically and no option group;
// null (a failure) unless the registry holds exactly one record.
inline const PluginRegistration* expectOnlyRegistration(const PluginRegistry& registry, const std::string& name,
                                                        const boost::uuids::uuid& classId,
                                                        const std::string& description, int instantiationHint)
{
    EXPECT_EQ(registry.size(), 1u);
    if (registry.size() != 1)
        return nullptr;
    const PluginRegistration& r = *registry.getRegistrations().front();
    EXPECT_EQ(r.name, name);
    EXPECT_EQ(*r.classId, classId);
    EXPECT_EQ(r.description, description);
    EXPECT_FALSE(r.author.empty());
    EXPECT_EQ(r.version, 1);
    EXPECT_TRUE(r.autoCreate);
    EXPECT_EQ(r.instantiationHint, instantiationHint);
    EXPECT_EQ(r.optionGroup, nullptr);
    return &r;
}
