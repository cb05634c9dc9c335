/*
 * Constant tables that describe a contract through plain pointers, with no registration at run
 * time. Members point at entries of one type array, and class entries point back at their member
 * tables. Operations and interfaces are layered on top, and the tests pass the named references to
 * the registries and to Remotable.
 */
#pragma once
// A small hand-made contract: Ship (element class of ShipType) with an optional string, a
// required int, an enumeration, a decimal, an owned object, an array of objects and an array of
// strings.

#include "soap/type_info.h"

namespace soap_test {

inline constexpr const char* kNs = "urn:test";
// The first and last names differ only in case, and the middle one is not ASCII, so an inexact
// comparison would show up.
inline const char* const kColours[] = {"Todos", "Poupança", "TODOS"};
// Declared ahead of its definition because the member tables below take addresses inside it while
// it in turn points at them.
extern const soap::TypeInfo kTypes[6];
inline const soap::MemberInfo kPortMembers[] = {{"Code", &soap::xs::String, 5}};
// Table order is the order in which members are listed and written. Ports and Stops share one
// array type; the Unbounded flag alone makes Stops repeat its element without a wrapper.
inline const soap::MemberInfo kShipMembers[] = {
    {"Name", &soap::xs::String, soap::Optional | soap::Nillable},
    {"Crew", &soap::xs::Int, 0},
    {"Colour", &kTypes[0], soap::Optional},
    {"Tonnage", &soap::xs::Decimal, soap::Optional},
    {"Home", &kTypes[2], soap::Optional | soap::Nillable},
    {"Ports", &kTypes[1], soap::Optional | soap::Nillable},
    {"Tags", &kTypes[5], soap::Optional | soap::Nillable},
    {"Stops", &kTypes[1], soap::Optional | soap::Unbounded},
};
// Entries are referenced by index, so reordering them breaks the member tables and the references
// below. Counts such as 8 and 3 are typed by hand and must match their tables.
inline constinit const soap::TypeInfo kTypes[6] = {
    {soap::TypeKind::Enumeration, "Colour", "Colour", kNs, nullptr, nullptr, 0, kColours, 3},
    {soap::TypeKind::Array, "ArrayOfPort", "ArrayOfPort", kNs, nullptr, nullptr, 0, nullptr, 0,
     &kTypes[2]},
    {soap::TypeKind::Class, "Port2", "Port", kNs, nullptr, kPortMembers, 1},
    {soap::TypeKind::Class, "ShipType2", "Ship", kNs, nullptr, kShipMembers, 8},
    {soap::TypeKind::Class, "Ship", "Ship", kNs, &kTypes[3]},
    {soap::TypeKind::Array, "ArrayOfstring", "ArrayOfstring", kNs, nullptr, nullptr, 0, nullptr, 0,
     &soap::xs::String},
};
inline const soap::TypeInfo& kColour = kTypes[0];
inline const soap::TypeInfo& kArrayOfPort = kTypes[1];
inline const soap::TypeInfo& kPort = kTypes[2];
inline const soap::TypeInfo& kShipType = kTypes[3];
inline const soap::TypeInfo& kShip = kTypes[4];

inline const soap::Parameter kLoadParams[] = {{"ship", &kTypes[3], soap::ParamMode::In, false}};
inline const soap::Operation kOperations[] = {{"Load", &soap::xs::Int, kLoadParams, 1},
                                              {"Sail", nullptr, nullptr, 0}};
inline const soap::InterfaceType kHarbour{"IHarbour", "{00000000-0000-0000-0000-000000000001}",
                                          kOperations, 2};
inline const soap::InterfaceType kDock{"IDock", "{00000000-0000-0000-0000-000000000002}", nullptr,
                                       0};

}  // namespace soap_test
