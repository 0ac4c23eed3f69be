// Zu_DateTimeSpan: a signed 32-bit count of seconds, copied by value.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"

// Integer results truncate toward zero, so every part of a negative span is negative or 0.
// Sums, differences and the field constructor wrap to 32 bits rather than overflow.
class ZU_API Zu_DateTimeSpan {
public:
    constexpr Zu_DateTimeSpan() noexcept : m_seconds(0) {}
    constexpr Zu_DateTimeSpan(int days, int hours, int minutes, int seconds) noexcept
        : m_seconds(FromFields(days, hours, minutes, seconds))
    {
    }

    constexpr void SetDateTimeSpan(int days, int hours, int minutes, int seconds) noexcept
    {
        m_seconds = FromFields(days, hours, minutes, seconds);
    }
    constexpr Zu_DateTimeSpan& operator=(int32_t seconds) noexcept
    {
        m_seconds = seconds;
        return *this;
    }

    constexpr int32_t GetTotalDays() const noexcept { return m_seconds / 86400; }
    constexpr int32_t GetDays() const noexcept { return m_seconds / 86400; }
    constexpr int32_t GetTotalHours() const noexcept { return m_seconds / 3600; }
    constexpr int32_t GetTotalMinutes() const noexcept { return m_seconds / 60; }
    constexpr int32_t GetTotalSeconds() const noexcept { return m_seconds; }
    constexpr int32_t GetHours() const noexcept { return (m_seconds % 86400) / 3600; }
    constexpr int32_t GetMinutes() const noexcept { return (m_seconds % 3600) / 60; }
    constexpr int32_t GetSeconds() const noexcept { return m_seconds % 60; }

    constexpr int operator==(const Zu_DateTimeSpan& o) const noexcept { return m_seconds == o.m_seconds; }
    constexpr int operator!=(const Zu_DateTimeSpan& o) const noexcept { return m_seconds != o.m_seconds; }
    constexpr int operator<(const Zu_DateTimeSpan& o) const noexcept { return m_seconds < o.m_seconds; }
    constexpr int operator>(const Zu_DateTimeSpan& o) const noexcept { return m_seconds > o.m_seconds; }
    constexpr int operator<=(const Zu_DateTimeSpan& o) const noexcept { return m_seconds <= o.m_seconds; }
    constexpr int operator>=(const Zu_DateTimeSpan& o) const noexcept { return m_seconds >= o.m_seconds; }

    constexpr Zu_DateTimeSpan operator+(const Zu_DateTimeSpan& o) const noexcept
    {
        return Zu_DateTimeSpan(Wrap(int64_t(m_seconds) + o.m_seconds));
    }
    constexpr Zu_DateTimeSpan operator-(const Zu_DateTimeSpan& o) const noexcept
    {
        return Zu_DateTimeSpan(Wrap(int64_t(m_seconds) - o.m_seconds));
    }
    constexpr Zu_DateTimeSpan& operator+=(const Zu_DateTimeSpan& o) noexcept
    {
        m_seconds = Wrap(int64_t(m_seconds) + o.m_seconds);
        return *this;
    }
    constexpr Zu_DateTimeSpan& operator-=(const Zu_DateTimeSpan& o) noexcept
    {
        m_seconds = Wrap(int64_t(m_seconds) - o.m_seconds);
        return *this;
    }
    constexpr Zu_DateTimeSpan operator-() const noexcept { return Zu_DateTimeSpan(Wrap(-int64_t(m_seconds))); }

private:
    constexpr explicit Zu_DateTimeSpan(int32_t seconds) noexcept : m_seconds(seconds) {}

    // The low 32 bits as a signed count (two's complement, as 32-bit arithmetic would give).
    static constexpr int32_t Wrap(int64_t v) noexcept { return int32_t(uint32_t(uint64_t(v))); }
    // In 64 bits: days fit easily, and the wrap is done once at the end.
    static constexpr int32_t FromFields(int days, int hours, int minutes, int seconds) noexcept
    {
        int64_t total = ((int64_t(days) * 24 + hours) * 60 + minutes) * 60 + seconds;
        return Wrap(total);
    }

    int32_t m_seconds;
};
