// Finding and ordering clients on a register grown as a user's grows: 1,000,000 clients
// registered in no particular account order, with names as people have them (accents, cedilla,
// names shared by many), a lot of every client and a lot of 10,000 of them in the same register,
// and a register of 10,000 clients beside it. A lot of 1,000 of them shows the editor on a lot
// too small to be read from the clients' name index (lot.sort.1k, no goal of its own).
//
// The lot editor (the real window, Lista_Lote) on each lot: a click on every heading it can be
// sorted by, then the account search (F4) and the name search (F3), in the last order and again
// in name order; each timed until the grid is repainted. lot.sort.1m is the slowest of them on
// the million-row lot, lot.sort.ratio that against the slowest on the 10,000-row lot.
//
// The client list (Lista_Clientes) on the small and on the large register: the name search
// (F3) for a client in the middle of the name order; clients.name_search.ratio is the million
// over the ten thousand.
//
// Each round opens every database afresh (a cold page cache of the program's own, over files the
// system holds in its cache) and measures both sizes in turn, the order changing every round;
// figures are the best of the rounds, and each operation's own best is printed too.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "bankfiles/BankProfile.h"
#include "lots/LotContents.h"
#include "lots/LotCreation.h"
#include "lots/ui/ListaLote.h"
#include "registers/ui/ListaClientes.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "services/State.h"
#include "store/Installation.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/Upgrade.h"
#include "tests/lots/LotFixture.h"
#include "widgets/WindowContext.h"

using namespace zav;

namespace {

constexpr int kRounds = 3;
constexpr qint32 kFullLot = 1;
constexpr qint32 kSmallLot = 2;
constexpr qint32 kTinyLot = 3;  // 1,000 rows: read from its own rows in name order

const char* const kFirst[] = {"JOSÉ", "JOÃO", "ANTÔNIO", "FRANCISCO", "CARLOS", "PAULO", "PEDRO",
                              "LUCAS", "LUIZ", "MARCOS", "ÁLVARO", "ÉDSON", "MARIA", "ANA",
                              "FRANCISCA", "ANTÔNIA", "ADRIANA", "JULIANA", "MÁRCIA", "FERNANDA",
                              "PATRÍCIA", "ALINE", "ÂNGELA", "ÉRICA", "ÚRSULA", "CONCEIÇÃO",
                              "INÊS", "LÚCIA", "SÔNIA", "ZULMIRA", "BEATRIZ", "CÉLIA", "RAÍSSA",
                              "VINÍCIUS", "CAIO", "IGOR", "OTÁVIO", "ÍTALO", "HÉLIO", "RENÊ"};
const char* const kLast[] = {"SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA",
                             "ALVES", "PEREIRA", "LIMA", "GOMES", "COSTA", "RIBEIRO", "MARTINS",
                             "CARVALHO", "ARAÚJO", "MELO", "BARBOSA", "ROCHA", "DIAS", "NASCIMENTO",
                             "ANDRADE", "MOREIRA", "NUNES", "MARQUES", "MACHADO", "MENDES", "FREITAS",
                             "CARDOSO", "RAMOS", "GONÇALVES", "SANTANA", "TEIXEIRA", "BRANDÃO",
                             "CONCEIÇÃO", "FALCÃO", "GUSMÃO", "LEÃO", "ROMÃO", "PÁDUA", "ASSUNÇÃO"};

// Built once; measured in rounds.
struct Register {
    int clients = 0;
    QTemporaryDir temporary;
    QString folder;      // the temporary folder, or BENCH_NAMES_KEEP/<clients> kept between runs
    QString path() const { return folder + QStringLiteral("/ZAV.mdb"); }
    QString middleName;  // the name of the client in the middle of the name order
};

QString nameFor(std::mt19937& random) {
    const auto pick = [&random](const auto& list) {
        return QString::fromUtf8(list[random() % (sizeof(list) / sizeof(list[0]))]);
    };
    return (pick(kFirst) + u' ' + pick(kLast) + u' ' + pick(kLast)).left(30);
}

// The register: clients inserted in random account order, then the first start's upgrade, then
// the lots the program makes ("Todos os Clientes"; the small lot one client in a hundred, in
// register order) with amounts and due dates given to part of the large one.
bool build(Register& r, bool withLots) {
    store::DbError error;
    if (!store::createDeliveredDatabase(r.path(), store::databasePassword(), &error)) return false;
    store::Database db = store::Database::open(r.path(), store::databasePassword(), &error);
    if (!store::upgradeDatabase(db)) return false;
    std::mt19937 random(20261231);
    std::vector<int> accounts(r.clients);
    for (int i = 0; i < r.clients; ++i) accounts[i] = i;
    std::shuffle(accounts.begin(), accounts.end(), random);
    {
        store::Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO ZAV_Empresa (EM_Nome, EM_Cod_Convenio, EM_Sigla) "
                               "VALUES ('EMPRESA', '4321', 'AB')"));
        store::Statement st = db.prepare(QStringLiteral(
            "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Id_Emp, CL_CNPJ_CPF, "
            "CL_Selecionado) VALUES (?1, ?2, ?3, ?4, 'NAO')"));
        for (int i = 0; i < r.clients; ++i) {
            st.reset();
            st.bindAll(test::validAccount(accounts[i]), nameFor(random),
                       QStringLiteral("ID%1").arg(random() % 1000000),
                       QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')));
            if (!st.exec()) return false;
        }
        if (!tx.commit()) return false;
    }
    if (!withLots) return true;
    lots::LotWriter writer(db);
    if (writer.write({kFullLot, 1, 0}, lots::LotSource::allClients()).written != r.clients) return false;
    store::Transaction tx(db);
    db.exec(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp, RM_CNPJ_CPF,"
        " RM_Cod_Movimento, RM_Dta_Criacao, RM_Hra_Criacao) SELECT 1, 2, CL_Cta_Corrente,"
        " CL_Id_Emp, CL_CNPJ_CPF, 0, date('now'), time('now') FROM ZAV_Clientes WHERE rowid % 100 = 37"));
    db.exec(QStringLiteral(
        "INSERT INTO ZAV_Remessas (RM_Cod_Emp, RM_NSA_Rem, RM_Cta_Corrente, RM_Id_Emp, RM_CNPJ_CPF,"
        " RM_Cod_Movimento, RM_Dta_Criacao, RM_Hra_Criacao) SELECT 1, 3, CL_Cta_Corrente,"
        " CL_Id_Emp, CL_CNPJ_CPF, 0, date('now'), time('now') FROM ZAV_Clientes WHERE rowid % 1000 = 137"));
    db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Vlr_Debito = (RM_Id * 7919) % 500000,"
                           " RM_Dta_Vencimento = date('2027-01-01', '+' || (RM_Id % 60) || ' days')"
                           " WHERE RM_Id % 3 <> 0"));
    return tx.commit();
}

// One opening of a register, as a start of the program makes it: the run's connection, its
// context (company 1 chosen, the transfer folder "EDI") and the opener its windows find it
// through. The connection closes with it.
struct Session {
    explicit Session(const Register& r) : run(db, r.folder, bankfiles::corveltaProfile()) {
        store::setProgramFolder(r.folder);
        store::DbError error;
        db = store::Database::open(r.path(), store::databasePassword(), &error);
        resetState();
        run.selectCompany(Company{1, QStringLiteral("AB"), QStringLiteral("4321"),
                                  QStringLiteral("EMPRESA")});
        run.params.remessa = r.folder + QStringLiteral("/EDI");
        ui::setRunContext(&opener, &run);
    }
    ~Session() { store::closeRegister(db); }
    bool isOpen() const { return db.isOpen(); }

    store::Database db;
    RunContext run;
    QWidget opener;
};

double repainted(QWidget* window, QElapsedTimer& timer) {
    QCoreApplication::processEvents();
    window->grab();
    return timer.nsecsElapsed() / 1e6;
}

// Operation -> best time (ms).
using Times = std::map<QString, double>;

void keep(Times& best, const QString& op, double ms) {
    auto it = best.find(op);
    if (it == best.end() || ms < it->second) best[op] = ms;
}

bool errors = false;
void wrong(const QString& what) {
    bench::print(QStringLiteral("names.error.") + what, 1, QString());
    errors = true;
}

// One round of the lot editor on `lot`.
void measureLot(Session& session, qint32 lot, ScriptedDialogs& dialogs, Times& best) {
    store::Database& db = session.db;
    ui::ListaLote editor(lot, &session.opener);
    editor.show();
    while (editor.model()->rowCount() == 0 || editor.countLabel()->text().isEmpty())
        QCoreApplication::processEvents();
    editor.grab();
    QHeaderView* header = editor.grid()->horizontalHeader();
    const std::pair<int, const char*> headings[] = {
        {ui::ListaLote::Name, "nome"},          {ui::ListaLote::Account, "conta"},
        {ui::ListaLote::IdEmp, "id"},           {ui::ListaLote::DueDate, "vencimento"},
        {ui::ListaLote::Amount, "valor"},       {ui::ListaLote::Type, "tipo"},
    };
    // The beginning of a name the lot holds: its first name and two letters of the surname.
    const QString held = store::queryValue(
        db, QStringLiteral("SELECT CL_Nome FROM ZAV_Remessas INNER JOIN ZAV_Clientes ON "
                           "RM_Cta_Corrente = CL_Cta_Corrente WHERE RM_NSA_Rem = ?1 "
                           "ORDER BY RM_Id LIMIT 1 OFFSET ?2"),
        {lot, lots::LotContents(db, lot, 1).rowCount() / 3}).toString();
    const QString name = held.left(held.indexOf(u' ') + 3);
    QElapsedTimer timer;
    auto searches = [&](const QString& order) {
        // An account from the middle of the lot, and a name the lot holds.
        const QString account = store::queryValue(
            db, QStringLiteral("SELECT RM_Cta_Corrente FROM ZAV_Remessas WHERE RM_NSA_Rem = ?1 "
                               "ORDER BY RM_Id LIMIT 1 OFFSET ?2"),
            {lot, lots::LotContents(db, lot, 1).rowCount() / 2}).toString();
        dialogs.answerInput(account);
        timer.restart();
        bench::press(editor.grid(), Qt::Key_F4);
        keep(best, QStringLiteral("pesquisa.") + order, repainted(&editor, timer));
        if (editor.currentValue(QStringLiteral("RM_Cta_Corrente")).toString() != account)
            wrong(QStringLiteral("account_search"));
        dialogs.answerInput(name);
        timer.restart();
        bench::press(editor.grid(), Qt::Key_F3);
        keep(best, QStringLiteral("nome.") + order, repainted(&editor, timer));
        if (!editor.model()->value(editor.currentRow(), ui::ListaLote::Name).toString().startsWith(name))
            wrong(QStringLiteral("name_search"));
    };
    for (const auto& [column, op] : headings) {
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        timer.restart();
        bench::click(header->viewport(), at);
        keep(best, QStringLiteral("ordem.") + QLatin1String(op), repainted(&editor, timer));
        if (state().sortColumn != editor.listQuery().columns.at(column).field) wrong(QStringLiteral("sort"));
    }
    searches(QStringLiteral("tipo"));
    bench::click(header->viewport(), QPoint(header->sectionViewportPosition(ui::ListaLote::Name) + 5,
                                            header->height() / 2));
    searches(QStringLiteral("nome"));
    editor.reject();
    if (!dialogs.shown().isEmpty()) {
        for (const ScriptedDialogs::Shown& shown : dialogs.shown())
            if (!shown.isInput) wrong(QStringLiteral("message"));
        dialogs.clear();
    }
}

double measureClientSearch(Session& session, const QString& name, ScriptedDialogs& dialogs) {
    ui::ListaClientes list(&session.opener);
    list.show();
    while (list.model()->rowCount() == 0 || list.countLabel()->text().isEmpty())
        QCoreApplication::processEvents();
    list.grab();
    dialogs.answerInput(name);
    QElapsedTimer timer;
    timer.start();
    bench::press(list.grid(), Qt::Key_F3);
    const double ms = repainted(&list, timer);
    if (list.currentValue(QStringLiteral("CL_Nome")).toString() != name) wrong(QStringLiteral("client_search"));
    list.reject();
    dialogs.clear();
    return ms;
}

double slowest(const Times& t) {
    double most = 0;
    for (const auto& [op, ms] : t) most = std::max(most, ms);
    return most;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    store::setDatabasePassword(QStringLiteral("bench"));
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);

    Register small, large;
    small.clients = 10000;
    large.clients = 1000000;
    // BENCH_NAMES_KEEP: a folder where the registers are built once and found again by later
    // runs (while changing the program, not for figures to report).
    const QString keep = qEnvironmentVariable("BENCH_NAMES_KEEP");
    for (Register* r : {&small, &large}) {
        r->folder = keep.isEmpty() ? r->temporary.path() : keep + u'/' + QString::number(r->clients);
        QElapsedTimer timer;
        timer.start();
        store::setProgramFolder(r->folder);
        if (!QFileInfo::exists(r->path())) {
            QDir().mkpath(r->folder);
            if (!build(*r, r == &large)) {
                bench::print(QStringLiteral("names.error.build"), r->clients, QStringLiteral("rows"));
                return 1;
            }
            std::fprintf(stderr, "register of %d clients built in %.1f s\n", r->clients,
                         timer.elapsed() / 1000.0);
        }
        Session session(*r);
        if (!session.isOpen()) return 1;
        r->middleName = store::queryValue(session.db,
                                          QStringLiteral("SELECT CL_Nome FROM ZAV_Clientes ORDER BY "
                                                         "CL_Nome_Ordem, CL_Cta_Corrente LIMIT 1 OFFSET ?1"),
                                          {r->clients / 2})
                            .toString();
    }

    Times fullLot, smallLot, tinyLot;
    const std::pair<qint32, Times*> lots[] = {{kFullLot, &fullLot}, {kSmallLot, &smallLot},
                                              {kTinyLot, &tinyLot}};
    std::vector<double> clientsSmall, clientsLarge;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < 3; ++i) {
            const auto& [lot, times] = lots[(round + i) % 3];
            Session session(large);
            if (!session.isOpen()) return 1;
            measureLot(session, lot, dialogs, *times);
        }
        for (Register* r : round % 2 ? std::vector<Register*>{&large, &small} : std::vector<Register*>{&small, &large}) {
            Session session(*r);
            if (!session.isOpen()) return 1;
            (r == &large ? clientsLarge : clientsSmall)
                .push_back(measureClientSearch(session, r->middleName, dialogs));
        }
    }
    Dialogs::setInstance(nullptr);

    const auto ms = QStringLiteral("ms");
    for (const auto& [op, time] : fullLot) bench::print(QStringLiteral("lot.sort.1m.") + op, time, ms);
    for (const auto& [op, time] : smallLot) bench::print(QStringLiteral("lot.sort.10k.") + op, time, ms);
    for (const auto& [op, time] : tinyLot) bench::print(QStringLiteral("lot.sort.1k.") + op, time, ms);
    bench::print(QStringLiteral("lot.sort.1k"), slowest(tinyLot), ms);
    bench::print(QStringLiteral("lot.sort.1m"), slowest(fullLot), ms);
    bench::print(QStringLiteral("lot.sort.10k"), slowest(smallLot), ms);
    bench::print(QStringLiteral("lot.sort.ratio"), slowest(fullLot) / slowest(smallLot), QStringLiteral("x"));
    const double searchSmall = *std::min_element(clientsSmall.begin(), clientsSmall.end());
    const double searchLarge = *std::min_element(clientsLarge.begin(), clientsLarge.end());
    bench::print(QStringLiteral("clients.name_search.10k"), searchSmall, ms);
    bench::print(QStringLiteral("clients.name_search.1m"), searchLarge, ms);
    bench::print(QStringLiteral("clients.name_search.ratio"), searchLarge / searchSmall, QStringLiteral("x"));
    return errors ? 1 : bench::exitStatus();
}
