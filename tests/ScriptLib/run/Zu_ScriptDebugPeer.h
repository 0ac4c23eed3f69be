// Zu_ScriptDebugPeer: the debugger's end of the debug link for tests: it maps the block and opens
// the two events by the link's name, reads notifications and writes commands, as an outside
// debugger would from its own process.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "ScriptLib/run/Zu_ScriptDebugContext.h"
#include "foundation/Zu_SharedMemory.h"
#include "platform/Zu_SharedMemOS.h"

struct DebugNote {
    int32_t code = 0;
    int32_t argument = 0;
    std::string text;         // offset 640
    std::string commandText;  // offset 128 (a call-stack entry's script name)
    std::string line;         // offset 520
};

class DebugPeer {
public:
    DebugPeer() = default;
    ~DebugPeer() { Detach(); }
    DebugPeer(const DebugPeer&) = delete;
    DebugPeer& operator=(const DebugPeer&) = delete;

    // Attaches to the link the engine made under name; false when it is not there.
    bool Attach(const std::string& name)
    {
        if (m_memory.Open(("OvDebug_" + name).c_str(), 'w') != 0 ||
            m_memory.GetSize() < kZuDebugBlockSize) {
            m_memory.Close();
            return false;
        }
        m_command = ZuNamedEventOpen(("OvEventC_" + name).c_str(), nullptr);
        m_notify = ZuNamedEventOpen(("OvEventS_" + name).c_str(), nullptr);
        return m_command && m_notify;
    }
    void Detach()
    {
        ZuNamedEventClose(m_command);
        ZuNamedEventClose(m_notify);
        m_command = m_notify = nullptr;
        m_memory.Close();
    }

    // The next notification; false when none comes within ms.
    bool Wait(DebugNote& note, int ms = 5000)
    {
        if (ZuNamedEventWait(m_notify, ms) != 0)
            return false;
        const char* block = m_memory.GetView();
        note.code = Int(kZuDebugNotify);
        note.argument = Int(kZuDebugNotifyArg);
        note.text = Text(block + kZuDebugNotifyText, kZuDebugTextField);
        note.commandText = Text(block + kZuDebugCommandText, kZuDebugTextField);
        note.line = Text(block + kZuDebugNotifyLine, kZuDebugLineField);
        return true;
    }
    // Writes a command (and the text at offset 128 when given) and signals it.
    void Send(int32_t code, int32_t argument, const char* text = nullptr)
    {
        char* block = m_memory.GetView();
        if (text)
            std::memcpy(block + kZuDebugCommandText, text, std::strlen(text) + 1);
        SetInt(kZuDebugCommand, code);
        SetInt(kZuDebugCommandArg, argument);
        ZuNamedEventSet(m_command);
    }
    // The raw block, for writing what a careless debugger would.
    char* Block() { return m_memory.GetView(); }
    void Signal() { ZuNamedEventSet(m_command); }
    int32_t Int(int32_t offset) const
    {
        int32_t v;
        std::memcpy(&v, m_memory.GetView() + offset, 4);
        return v;
    }

private:
    static std::string Text(const char* p, size_t most) { return std::string(p, strnlen(p, most)); }
    void SetInt(int32_t offset, int32_t v) { std::memcpy(m_memory.GetView() + offset, &v, 4); }

    Zu_SharedMemory m_memory;
    Zu_OSNamedEvent* m_command = nullptr;
    Zu_OSNamedEvent* m_notify = nullptr;
};
