/*
 * Checks the dynamic object that holds member values according to a TypeInfo: writes by member
 * name, the specified flags, ownership of nested objects, and the XML produced from them. A write
 * is checked against the member's type and then marks the member as specified, which decides
 * whether an optional member appears in the output. Nested objects are handed over by unique_ptr.
 * The fixture installs an observer that logs releases into a global list, from which the
 * destruction order is read.
 */
#include "soap/remotable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fixture_types.h"
#include "soap/remotable_type_registry.h"
#include "soap/xml_writer.h"

using namespace soap;
using namespace soap_test;

namespace {

std::vector<std::string> gReleased;

// Logs the owner's own type name, so a member declared in the base ShipType2 appears as
// "Ship.Ports". The pointer is ignored, which makes two items of one array give two identical
// entries.
void recordRelease(const Remotable& owner, const MemberInfo& member, const void*) {
    gReleased.push_back(std::string(owner.typeInfo().name) + "." + member.name);
}

std::unique_ptr<Remotable> port(const char* code) {
    auto p = std::make_unique<Remotable>(kPort);
    p->setText("Code", code);
    return p;
}

class SoapRemotable : public ::testing::Test {
protected:
    // The log is global and outlives a test, so it is emptied before the observer is installed.
    // TearDown removes the observer so that objects destroyed in other suites are not logged.
    void SetUp() override {
        gReleased.clear();
        Remotable::setReleaseObserver(&recordRelease);
    }
    void TearDown() override { Remotable::setReleaseObserver(nullptr); }
};

}  // namespace

TEST_F(SoapRemotable, EveryWriteSetsTheCompanionFlagWhateverTheValue) {
    struct Case {
        const char* member;
        void (*write)(Remotable&);
    };
    // The values are empty, null or zero on purpose: the flag must follow from the act of writing,
    // not from the value. The lambdas capture nothing, so they convert to the plain function
    // pointer in Case.
    const Case cases[] = {
        {"Name", [](Remotable& s) { s.setText("Name", ""); }},
        {"Colour", [](Remotable& s) { s.setEnum("Colour", "Todos"); }},
        {"Tonnage", [](Remotable& s) { s.setDecimal("Tonnage", "0"); }},
        {"Home", [](Remotable& s) { s.setObject("Home", nullptr); }},
        {"Ports", [](Remotable& s) { s.setItems("Ports", {}); }},
        {"Tags", [](Remotable& s) { s.setTexts("Tags", {}); }},
    };
    for (const auto& c : cases) {
        // A new ship for each row keeps flags set by earlier rows out of the check.
        Remotable ship(kShip);
        EXPECT_FALSE(ship.isSpecified(c.member)) << c.member;
        c.write(ship);
        EXPECT_TRUE(ship.isSpecified(c.member)) << c.member;
    }
    Remotable ship(kShip);
    EXPECT_TRUE(ship.isSpecified("Crew")) << "a member without flag 1 is always written";
}

TEST_F(SoapRemotable, ElementClassHasTheMembersOfItsTypeClass) {
    Remotable ship(kShip);
    // kShip has no member table of its own; all eight entries come through its base pointer to
    // kShipType.
    ASSERT_EQ(ship.members().size(), 8u);
    EXPECT_STREQ(ship.members()[0]->name, "Name");
    EXPECT_STREQ(ship.members()[7]->name, "Stops");
    ship.setNumber("Crew", 12);
    EXPECT_EQ(ship.number("Crew"), 12);
}

TEST_F(SoapRemotable, WrongMembersAndValuesAreRejected) {
    Remotable ship(kShip);
    EXPECT_THROW(ship.setText("Captain", "x"), std::invalid_argument);
    EXPECT_THROW(ship.setText("Crew", "x"), std::invalid_argument);
    EXPECT_THROW(ship.setEnum("Colour", "Purple"), std::invalid_argument);
    // Home is declared as a Port, so an object of another class is refused even though it is a
    // valid Remotable.
    EXPECT_THROW(ship.setObject("Home", std::make_unique<Remotable>(kShip)), std::invalid_argument);
    Remotable::Items wrong;
    wrong.push_back(std::make_unique<Remotable>(kShip));
    EXPECT_THROW(ship.setItems("Ports", std::move(wrong)), std::invalid_argument);
    // The braces matter: with parentheses the statement would declare a variable named kColour
    // instead of constructing an object. An enumeration type cannot be the type of a Remotable.
    EXPECT_THROW(Remotable{kColour}, std::invalid_argument);
    // The refused setEnum above must leave the flag unset, so the value has to be checked before
    // the member is marked.
    EXPECT_FALSE(ship.isSpecified("Colour"));
}

TEST_F(SoapRemotable, EnumerationsKeepTheirValueNamesExactly) {
    Remotable ship(kShip);
    ship.setEnum("Colour", "Poupança");
    EXPECT_EQ(ship.enumName("Colour"), "Poupança");
    ship.setEnum("Colour", "TODOS");
    EXPECT_EQ(ship.enumName("Colour"), "TODOS");
    EXPECT_NE(writeElement(ship, "Ship").find("<Colour>TODOS</Colour>"), std::string::npos);
}

TEST_F(SoapRemotable, DestructorFreesArrayItemsFirstThenObjectMembersInMemberOrder) {
    {
        // The inner block ends the ship's life before the log is compared.
        Remotable ship(kShip);
        ship.setObject("Home", port("H"));
        ship.setDecimal("Tonnage", "12.5");
        Remotable::Items ports;
        ports.push_back(port("A"));
        ports.push_back(port("B"));
        ship.setItems("Ports", std::move(ports));
        Remotable::Items stops;
        stops.push_back(port("C"));
        ship.setItems("Stops", std::move(stops));
        ship.setTexts("Tags", {"x"});
    }
    // Ports A and B give two entries and stop C gives one. Then come the single members in table
    // order, Tonnage before Home, although Home was set first. A decimal is reported like an owned
    // object, while the strings in Tags leave no entry.
    const std::vector<std::string> expected = {"Ship.Ports", "Ship.Ports", "Ship.Stops",
                                               "Ship.Tonnage", "Ship.Home"};
    EXPECT_EQ(gReleased, expected);
}

TEST_F(SoapRemotable, ReplacingAnObjectMemberFreesTheOldObject) {
    Remotable ship(kShip);
    ship.setObject("Home", port("1"));
    ship.setObject("Home", port("2"));
    EXPECT_EQ(ship.object("Home")->text("Code"), "2");
}

TEST_F(SoapRemotable, OnlySpecifiedOptionalMembersAreWritten) {
    Remotable ship(kShip);
    // Crew is required, so it is written with its default of 0 although nothing set it.
    EXPECT_EQ(writeElement(ship, "Ship"), "<Ship><Crew>0</Crew></Ship>");
    ship.setText("Name", "");
    // An empty string that was set gives an empty element, which differs from leaving the member
    // out.
    EXPECT_EQ(writeElement(ship, "Ship"), "<Ship><Name></Name><Crew>0</Crew></Ship>");
    ship.setObject("Home", nullptr);
    EXPECT_NE(writeElement(ship, "Ship")
                  .find("<Home xmlns:xsi=\"http://www.w3.org/2001/"
                        "XMLSchema-instance\" xsi:nil=\"true\"/>"),
              std::string::npos);
}

TEST_F(SoapRemotable, ArraysUseTheRegisteredItemNameOrRepeatTheirElement) {
    RemotableTypeRegistry types;
    types.registerXSClass(kShipType, kNs, "ShipType2", "Ship");
    // Registered on the type class but used for a kShip object, so the writer has to look up the
    // attribute through the base.
    types.registerExternalPropName(kShipType, "Ports", "[ArrayItemName=\"Harbour\"]");
    Remotable ship(kShip);
    Remotable::Items ports;
    ports.push_back(port("A&B"));
    ship.setItems("Ports", std::move(ports));
    Remotable::Items stops;
    stops.push_back(port("S1"));
    stops.push_back(port("S2"));
    ship.setItems("Stops", std::move(stops));
    ship.setTexts("Tags", {"t"});
    // Ports gets a wrapper with items under the registered name, Stops repeats its own element for
    // each item, and Tags falls back to the item type's XML name, "string".
    const std::string xml = writeElement(ship, "Ship", &types);
    EXPECT_NE(xml.find("<Ports><Harbour><Code>A&amp;B</Code></Harbour></Ports>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<Stops><Code>S1</Code></Stops><Stops><Code>S2</Code></Stops>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<Tags><string>t</string></Tags>"), std::string::npos) << xml;
    // Without a registry the items are named after their type.
    EXPECT_NE(writeElement(ship, "Ship").find("<Ports><Port>"), std::string::npos);
}
