#pragma once

#include "data/ContactSummary.h"

#include <QList>

namespace murmela {

// A picker's list of `count` chats: Latin names, save `otherPercent` of
// them (spread over the list) named as a contacts folder kept in other
// scripts gives them (Chinese, Japanese, Arabic, Cyrillic, emoji). Every
// name ends in its row's number and every handle is a phone number, so a
// digit typed into the search keeps about as many chats in either kind of
// list; every Latin first name holds an "a", and one Latin chat in twenty
// a "z" in its last name.
QList<ContactSummary> pickerContacts(int count, int otherPercent);

// Delivers what is posted and handles what is pending until the event loop
// has nothing left of a change (a key's layout, the repaint it asks for).
void settleEvents();

}  // namespace murmela
