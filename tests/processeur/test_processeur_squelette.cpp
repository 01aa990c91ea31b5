/*
 * Checks that a newly built processor totals two input and two output channels.
 */
#include "processeur/VirlondeProcessor.h"

#include <gtest/gtest.h>

TEST(Processeur, DeuxBusStereoParDefaut)
{
    VirlondeProcessor p;
    EXPECT_EQ(p.getTotalNumInputChannels(), 2);
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
}
