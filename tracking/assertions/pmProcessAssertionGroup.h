#pragma once
// Several process assertions shown as one entry: those of one name and type during a dark
// wake, whichever process holds them, or a whole family of system services. A group is a
// process assertion itself, so every list and row of assertions takes it as well.
#include "tracking/assertions/pmAssertion.h"

class pmProcessAssertionGroup : public pmProcessAssertion {
public:
    // One line per member, in member order, joined by line feeds: when it was created, how
    // long it was held and, where known, whom it was created for. Every member needs a
    // dateTime; a member without one raises pmAssertionMissingDate.
    virtual QString itemSummary() const;
    // Sets `duration` to the time the members cover together: overlapping or touching
    // holds count once. Every member needs a dateTime; a member without one raises
    // pmAssertionMissingDate and leaves `duration` as it was.
    virtual void calculateTime();

    std::vector<pmProcessAssertionRef> item;
};

using pmProcessAssertionGroupRef = std::shared_ptr<pmProcessAssertionGroup>;

// A group member without a creation date, or an empty member slot.
class pmAssertionMissingDate : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
