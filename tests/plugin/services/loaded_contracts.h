/*
 * Puts the process into the loaded state for each test and offers lookups on what was registered.
 * SetUp fills the global registries that the lookups read, so these work only between SetUp and
 * TearDown, and the references they return point to registered entries and must not be kept
 * longer. intf, typeClass and member throw when nothing matches; typeClasses returns an empty
 * list.
 */
#pragma once
// Test fixture: runs the contract modules' start-up as the library load does, and their
// shut-down in reverse order afterwards.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "module_startup.h"
#include "soap/framework.h"

class LoadedContracts : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& m : startup::contractModules()) m.initialize();
    }
    void TearDown() override {
        const auto& modules = startup::contractModules();
        // finalize is optional, so a module without one is passed over.
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            if (it->finalize) it->finalize();
    }

    static const soap::InterfaceEntry& intf(std::string_view name) {
        const auto* e = soap::invRegistry()->find(name);
        if (!e) throw std::runtime_error("interface not registered: " + std::string(name));
        return *e;
    }

    // Registered classes with this XML name in namespaces ending with `nsSuffix`, type classes
    // (those holding the members) only.
    static std::vector<const soap::TypeEntry*> typeClasses(std::string_view nsSuffix,
                                                           std::string_view xmlName) {
        std::vector<const soap::TypeEntry*> found;
        // An element class has its type class as parent, so the null test drops it. A type used by
        // several modules gives one hit per registration, in registry order.
        for (const auto& e : soap::remTypeRegistry()->types())
            if (e.isClass && e.type->parent == nullptr && e.xmlName() == xmlName &&
                e.ns.ends_with(nsSuffix))
                found.push_back(&e);
        return found;
    }

    static const soap::TypeInfo& typeClass(std::string_view nsSuffix, std::string_view xmlName) {
        auto found = typeClasses(nsSuffix, xmlName);
        if (found.empty())
            throw std::runtime_error("class not registered: " + std::string(xmlName));
        // With several matches the first registered one is returned; use typeClasses where the
        // difference between modules matters.
        return *found.front()->type;
    }

    static const soap::MemberInfo& member(const soap::TypeInfo& cls, std::string_view name) {
        for (std::uint16_t i = 0; i < cls.memberCount; ++i)
            if (name == cls.members[i].name) return cls.members[i];
        throw std::runtime_error("no member " + std::string(name));
    }
};
