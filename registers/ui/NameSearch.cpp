#include "registers/ui/NameSearch.h"

#include "services/Dialogs.h"
#include "widgets/ZavDialog.h"

namespace zav::ui {

void searchByName(const std::function<std::optional<QString>(const QString& typed)>& find,
                  const std::function<bool(const QString& account)>& moveTo) {
    InputRequest request;
    request.prompt = QStringLiteral("Informe o início do nome do cliente");
    request.title = QStringLiteral("PESQUISA DE CLIENTE");
    const std::optional<QString> answer = dialogs().input(request);
    if (!answer) return;
    // Blanks in front are no part of a name; those after the text are ("ANA " is not ANABELA).
    QString typed = *answer;
    while (!typed.isEmpty() && typed.front().isSpace()) typed.remove(0, 1);
    if (typed.isEmpty()) return;
    const std::optional<QString> account = find(typed);
    if (!account || !moveTo(*account)) dialogs().critical(QStringLiteral("Cliente não cadastrado..."));
}

QString nameSearchCaption() { return twoLineCaption(QStringLiteral("&Nome"), QStringLiteral("< F3 >")); }

}  // namespace zav::ui
