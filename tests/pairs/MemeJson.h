#pragma once

// Whether two parsed JSON values are the same value: same kinds (an int is
// not an int64 nor a double), same numbers and texts, same keys in the same
// order. The framework's own var comparison treats 1 and 1.0 alike and
// compares objects by address, which is no use against a second parser.

#include <juce_core/juce_core.h>

#include <cstring>

namespace pairs
{

inline bool memeJson(const juce::var& a, const juce::var& b)
{
    if (a.isVoid() || b.isVoid())
        return a.isVoid() && b.isVoid();
    if (a.isBool() || b.isBool())
        return a.isBool() && b.isBool() && (bool) a == (bool) b;
    if (a.isInt() || b.isInt())
        return a.isInt() && b.isInt() && (int) a == (int) b;
    if (a.isInt64() || b.isInt64())
        return a.isInt64() && b.isInt64() && (juce::int64) a == (juce::int64) b;
    if (a.isDouble() || b.isDouble())
    {
        // Bit for bit: NaN equals itself and -0 differs from 0.
        const double x = a, y = b;
        return a.isDouble() && b.isDouble() && std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (a.isString() || b.isString())
        return a.isString() && b.isString() && a.toString() == b.toString();
    if (a.isArray() || b.isArray())
    {
        if (! a.isArray() || ! b.isArray() || a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i)
            if (! memeJson(a[i], b[i]))
                return false;
        return true;
    }
    auto* oa = a.getDynamicObject();
    auto* ob = b.getDynamicObject();
    if (oa == nullptr || ob == nullptr)
        return false;
    const auto& pa = oa->getProperties();
    const auto& pb = ob->getProperties();
    if (pa.size() != pb.size())
        return false;
    for (int i = 0; i < pa.size(); ++i)
        if (pa.getName(i) != pb.getName(i) || ! memeJson(pa.getValueAt(i), pb.getValueAt(i)))
            return false;
    return true;
}

} // namespace pairs
