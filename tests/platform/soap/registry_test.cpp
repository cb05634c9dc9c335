/*
 * Exercises the two registries that hold the contract's run-time details: one for interfaces,
 * methods and parameters, the other for types and member attributes. Most tests build a local
 * registry, fill it from the fixture tables and query it back. Interface details have a required
 * order: the interface first, then its methods, then their parameters. The last test uses the
 * global pair instead, which exists between startFramework and stopFramework.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixture_types.h"
#include "soap/framework.h"

using namespace soap;
using namespace soap_test;

TEST(SoapRegistry, TypeRegistryStartsWithTheBuiltInXmlTypes) {
    RemotableTypeRegistry types;
    ASSERT_EQ(types.builtinCount(), xs::kBuiltinCount);
    ASSERT_EQ(types.types().size(), xs::kBuiltinCount);
    for (const char* name : {"string", "int", "long", "short", "unsignedByte", "double", "boolean",
                             "decimal", "dateTime", "anyType"}) {
        auto found = types.findByXml(xs::kNamespace, name);
        // Must be an ASSERT, because the next line indexes the first result.
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_TRUE(found[0]->builtin);
    }
}

TEST(SoapRegistry, InterfaceRegistrationKeepsItsDetailsInOrder) {
    InvokableRegistry registry;
    registry.registerInterface(kHarbour, "urn:harbour", "utf-8", "", "");
    // The placeholder is replaced by the operation asked for, so "Load" gives "urn:harbour#Load"
    // further down.
    registry.registerDefaultSOAPAction(kHarbour, "urn:harbour#%operationName%");
    registry.registerInvokeOptions(kHarbour, ioDocument);
    registry.registerMethodInfo(kHarbour, "Load", "", "[ReturnName=\"LoadResult\"]", 5);
    registry.registerParamInfo(kHarbour, "Load", "ship", "", "[Namespace=\"urn:test\"]", 4);
    // LoadResult is not a declared parameter of Load. It is the name that ReturnName gave the
    // return value, and it is stored as a second entry after "ship".
    registry.registerParamInfo(kHarbour, "Load", "LoadResult", "", "", 4);
    registry.registerInterface(kDock, "urn:dock", "", "", "");
    // An empty action still counts as registered: hasDefaultAction becomes true although
    // soapAction returns an empty string.
    registry.registerDefaultSOAPAction(kDock, "");

    ASSERT_EQ(registry.interfaces().size(), 2u);
    const InterfaceEntry* harbour = registry.find("IHarbour");
    ASSERT_NE(harbour, nullptr);
    EXPECT_TRUE(harbour->isDocumentStyle());
    EXPECT_EQ(harbour->soapAction("Load"), "urn:harbour#Load");
    ASSERT_EQ(harbour->methods.size(), 1u);
    const MethodDetail& load = harbour->methods[0];
    EXPECT_EQ(load.returnFlags, 5);
    ASSERT_EQ(load.params.size(), 2u);
    EXPECT_EQ(load.params[0].name, "ship");
    EXPECT_EQ(load.params[1].name, "LoadResult");
    // Sequence numbers grow with each of these registration calls, so they record the order
    // between an interface and its action, and between a method and its parameter.
    EXPECT_LT(harbour->sequence, harbour->actionSequence);
    EXPECT_LT(load.sequence, load.params[0].sequence);

    const InterfaceEntry* dock = registry.find("IDock");
    EXPECT_FALSE(dock->isDocumentStyle());
    EXPECT_TRUE(dock->hasDefaultAction);
    EXPECT_EQ(dock->soapAction("Anything"), "");
}

// Four refusals: an action before its interface, the same interface twice, a parameter whose
// method has not been registered, and a method missing from the interface's operation table.
// "Load" is in that table, yet its parameter is still refused until registerMethodInfo has run.
TEST(SoapRegistry, RejectsRegistrationsOutOfOrder) {
    InvokableRegistry registry;
    EXPECT_THROW(registry.registerDefaultSOAPAction(kHarbour, "x"), std::logic_error);
    registry.registerInterface(kHarbour, "urn:harbour", "utf-8", "", "");
    EXPECT_THROW(registry.registerInterface(kHarbour, "urn:again", "", "", ""), std::logic_error);
    EXPECT_THROW(registry.registerParamInfo(kHarbour, "Load", "ship", "", "", 4), std::logic_error);
    EXPECT_THROW(registry.registerMethodInfo(kHarbour, "Fly", "", "", 5), std::logic_error);
}

TEST(SoapRegistry, TypesAreFoundByXmlIdentityAndMemberAttributesThroughBases) {
    RemotableTypeRegistry types;
    types.registerXSInfo(kArrayOfPort, kNs, "ArrayOfPort", "");
    // Two classes end up with the XML name "Ship": this one through its external name, kShip
    // through its own name because its external name is empty. A lookup by XML name therefore
    // returns a list.
    types.registerXSClass(kShipType, kNs, "ShipType2", "Ship");
    types.registerExternalPropName(kShipType, "Ports", "[ArrayItemName=\"Port\"]");
    types.registerXSClass(kShip, kNs, "Ship", "");

    auto ships = types.findByXml(kNs, "Ship");
    ASSERT_EQ(ships.size(), 2u);
    EXPECT_TRUE(ships[0]->isClass);
    EXPECT_EQ(types.find(kShip)->name, "Ship");
    EXPECT_EQ(types.find(kShipType)->xmlName(), "Ship");
    // Registering the array type does not register its element type along with it.
    EXPECT_EQ(types.find(kPort), nullptr);
    // The element class inherits the attribute registered for its type class's member.
    EXPECT_EQ(types.memberAttributes(kShip, "Ports"), "[ArrayItemName=\"Port\"]");
    EXPECT_EQ(types.memberAttributes(kShip, "Tags"), "");
}

TEST(SoapRegistry, AttributeValuesAreReadByKey) {
    const std::string attrs = "[Namespace=\"urn:a\", ArrayItemName=\"int\"]";
    EXPECT_EQ(attributeValue(attrs, "Namespace"), "urn:a");
    EXPECT_EQ(attributeValue(attrs, "ArrayItemName"), "int");
    // "ItemName" is the tail of "ArrayItemName", so a plain substring search would wrongly return
    // "int". The whole key has to match.
    EXPECT_EQ(attributeValue(attrs, "ItemName"), "");
    EXPECT_EQ(attributeValue("", "Namespace"), "");
}

TEST(SoapRegistry, FrameworkCreatesAndDestroysBothRegistries) {
    // Relies on no earlier test in the same process having left the framework running.
    ASSERT_EQ(invRegistry(), nullptr);
    startFramework();
    ASSERT_NE(invRegistry(), nullptr);
    ASSERT_NE(remTypeRegistry(), nullptr);
    EXPECT_EQ(remTypeRegistry()->types().size(), xs::kBuiltinCount);
    auto* first = remTypeRegistry();
    startFramework();  // already running: keeps what is registered
    EXPECT_EQ(remTypeRegistry(), first);
    stopFramework();
    EXPECT_EQ(invRegistry(), nullptr);
    EXPECT_EQ(remTypeRegistry(), nullptr);
    stopFramework();  // twice is harmless
}
