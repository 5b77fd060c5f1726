#pragma once

#include <QString>
#include <QVariant>

#include "store/Database.h"

namespace zav::registers {

// An empty text is stored as NULL.
inline QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Why a statement failed: its own error, or the connection's when it could not be prepared.
inline store::DbError statementError(const store::Database& db, const store::Statement& st) {
    return st.isValid() ? st.error() : db.lastError();
}

}  // namespace zav::registers
