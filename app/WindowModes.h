#pragma once

namespace zav {

// What the backup window (Copia_Seguranca) does.
enum class BackupMode {
    Backup,   // "Cópia de Segurança": a copy into the folder typed or chosen
    Restore,  // "Restaurar Cópia"
};

}  // namespace zav
