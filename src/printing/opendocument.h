// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform.h"

namespace quillon {

/**
 * A begun document that is thrown away if it is left by an error, so that
 * no half-painted sheet reaches the printer; end() hands it over.
 */
class OpenDocument {
public:
    explicit OpenDocument(Platform& platform) : m_platform(platform) {}
    ~OpenDocument() {
        if (m_open) {
            try {
                m_platform.killDoc();
            } catch (const RuntimeError&) {
                // The error that is unwinding is the one the user must see.
            }
        }
    }
    void end() {
        m_platform.endDoc();
        m_open = false;
    }
    OpenDocument(const OpenDocument&) = delete;
    OpenDocument& operator=(const OpenDocument&) = delete;

private:
    Platform& m_platform;
    bool m_open = true;
};

} // namespace quillon
