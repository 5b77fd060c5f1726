#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace zav::ui {

// The search by name of the client list, the client picker and the lot editor (F3, beside the
// account search of F4): asks for the beginning of a name, "Informe o início do nome do
// cliente" titled "PESQUISA DE CLIENTE". An empty answer does nothing. Otherwise find(answer)
// gives the account of the first client, in name order, whose name begins with it, and
// moveTo(account) puts the grid on that client's row; when there is none (or the row is not in
// the grid): "Cliente não cadastrado..." (critical, "Mensagem").
void searchByName(const std::function<std::optional<QString>(const QString& typed)>& find,
                  const std::function<bool(const QString& account)>& moveTo);

// The caption of the button: "&Nome" over "< F3 >".
QString nameSearchCaption();

}  // namespace zav::ui
