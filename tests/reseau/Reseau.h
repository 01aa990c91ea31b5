#pragma once

// A live server on the test port block, driven by a manual clock, and the
// small waits the network tests share.

#include "commun/Essai.h"
#include "pairs/ClientBrut.h"
#include "reseau/Chef.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace essai
{

// Polls without running the message loop, as when the host's message
// thread is busy elsewhere.
inline bool attendreSansBoucle(const std::function<bool()>& condition, int delaiMs)
{
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > fin)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ServeurEssai : public testing::Test
{
public:
    tirvane::HorlogeManuelle horloge { 5000.0 };
    std::unique_ptr<tirvane::reseau::Chef> chef;
    int changements = 0;

    void SetUp() override
    {
        chef = std::make_unique<tirvane::reseau::Chef>(horloge);
        ASSERT_NE(chef->demarrer(), 0);
        chef->surChangement = [this] { ++changements; };
    }

    void TearDown() override { chef.reset(); }

    std::optional<tirvane::reseau::Chef::Instance> trouver(const juce::String& plugin) const
    {
        for (const auto& i : chef->instances())
            if (i.plugin == plugin)
                return i;
        return std::nullopt;
    }

    bool attendreInstance(const juce::String& plugin)
    {
        return attendreQue([&] { return trouver(plugin).has_value(); });
    }

    // A raw peer, connected and reading, that has been greeted.
    std::unique_ptr<pairs::ClientBrut> brancher()
    {
        auto client = std::make_unique<pairs::ClientBrut>();
        EXPECT_TRUE(client->connecter(chef->port));
        client->ecouter();
        EXPECT_TRUE(attendreQue([&] { return client->nombreTrames() >= 1; }));
        return client;
    }

    static std::string bonjour(const std::string& plugin, const std::string& role = "plugin")
    {
        return "{\"type\":\"bonjour\",\"id\":\"x\",\"plugin\":\"" + plugin + "\",\"role\":\"" + role
             + "\",\"version\":\"1\",\"piste\":\"P\",\"logiciel\":\"H\"}";
    }
};

} // namespace essai
