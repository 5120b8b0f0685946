/*
 * Carries patients, doctors and exams between the forms and the database through the data module.
 * Each save checks and normalises its record, reports refusals in an error dialog and returns
 * false, then binds every value as a parameter and either inserts (reading the new id back) or
 * updates by id. The list functions build a statement line by line, accept sort columns only from
 * the schema's lists, and open the result in one of the data module's grids. Database errors
 * arrive as TDBError and DBErrorText turns them into the operator's words, with kind 1 for
 * patients, 2 for doctors and 3 for exams.
 */
#include "UBDEndomira.h"

#include "Clock.h"
#include "DBError.h"
#include "DateText.h"
#include "MessageService.h"
#include "RealText.h"
#include "Schema.h"
#include "SqlValues.h"
#include "Win1252Text.h"

#include <QDate>
#include <QDir>
#include <QTime>
#include <utility>
#include <vector>

#include <algorithm>
#include <optional>

namespace endomira {

namespace {

// Server messages shown as they are, and known causes, are cut to this many characters before they
// reach the dialog.
constexpr int kMaxMessage = 150;
// Where the work of one exam save starts inside the transaction.
constexpr int kMaxNameWords = 256;

using TList = TDataModule1::TList;

// Every refusal and database error of this file ends here, as an error dialog with a single OK
// button.
void ShowError(const QString& text) {
    ShowMessageDlg(text, TMsgKind::Error, mbOK);
}

// A text bound to an INTEGER column would be turned into 0 by the driver when it is not a
// number: it is converted here, and refused in the server's own words.
int RecordNumber(const QString& text) {
    // SavePatient refuses the same text with TryTextToInt before binding it, so this throw is
    // reached only if the two disagree.
    const std::optional<int> number = TryTextToInt(text);
    if (!number) {
        throw TDBError(QStringLiteral("conversion error from string \"%1\"").arg(text));
    }
    return *number;
}

std::optional<QDate> DateIfValid(const QString& text) {
    // A malformed or impossible date gives nullopt without calling TextToDate. ListPatients and
    // ListExams then treat the bound as absent and drop the date range.
    return TBDEndomira::IsValidDate(text) ? TextToDate(text) : std::nullopt;
}

// A date text the driver cannot read would be stored as 17/11/1858: it is converted here, and a
// text that is no date is refused with a message the error translation recognises.
QDate BirthDate(const QString& text) {
    // The thrown text contains "valid date", which DBErrorText with kind 1 turns into "Data de
    // Nascimento inválida!". An empty text is refused the same way, so a patient cannot be saved
    // without a birth date.
    const std::optional<QDate> date = DateIfValid(text);
    if (!date) {
        throw TDBError(
            QStringLiteral("conversion error from string \"%1\" - not a valid date").arg(text));
    }
    return *date;
}

// The free texts of a record with their columns and the names the operator knows them by. The
// identity-card issuer has a check of its own.
template <class TRecord> struct TTextField {
    // The schema's column name, ASCII, looked up with TextColumnLength.
    const char* Column;
    // The label the forms show, UTF-8, read with QString::fromUtf8.
    const char* Name;
    // The record member holding the text, read as record.*Member.
    QString TRecord::*Member;
};

// Prontuario (an integer) and Observacoes are not listed, so their lengths are not checked here.
const TTextField<TPaciente> kPatientTexts[] = {
    {"PAC_NOME", "Nome", &TPaciente::Nome},
    {"PAC_SEXO", "Sexo", &TPaciente::Sexo},
    {"PAC_PROF", "Profissão", &TPaciente::Prof},
    {"PAC_CIVIL", "Estado Civil", &TPaciente::Civil},
    {"PAC_SANGUE", "Tipo Sanguíneo", &TPaciente::Sangue},
    {"PAC_CPF", "CPF", &TPaciente::CPF},
    {"PAC_RG", "RG", &TPaciente::RG},
    {"PAC_NATURAL", "Naturalidade", &TPaciente::Natural},
    {"PAC_NAT_UF", "UF de Naturalidade", &TPaciente::NatUF},
    {"PAC_PAI", "Pai", &TPaciente::Pai},
    {"PAC_MAE", "Mãe", &TPaciente::Mae},
    {"PAC_LOGRADOURO", "Logradouro", &TPaciente::Logradouro},
    {"PAC_COMPLEMENTO", "Complemento", &TPaciente::Complemento},
    {"PAC_BAIRRO", "Bairro", &TPaciente::Bairro},
    {"PAC_CIDADE", "Cidade", &TPaciente::Cidade},
    {"PAC_UF", "UF", &TPaciente::UF},
    {"PAC_CEP", "CEP", &TPaciente::CEP},
    {"PAC_FONE1", "Fone1", &TPaciente::Fone1},
    {"PAC_FONE2", "Fone2", &TPaciente::Fone2},
    {"PAC_FONE3", "Fone3", &TPaciente::Fone3},
    {"PAC_EMAIL", "Email", &TPaciente::Email},
};

// Overlong fields are reported in this order and SaveDoctor shows only the first, so MED_NOME is
// reported before any other field.
const TTextField<TMedico> kDoctorTexts[] = {
    {"MED_NOME", "Nome", &TMedico::Nome},
    {"MED_SEXO", "Sexo", &TMedico::Sexo},
    {"MED_CRM", "CRM", &TMedico::CRM},
    {"MED_ESPECIALIDADE", "Especialidade", &TMedico::Especialidade},
    {"MED_CPF", "CPF", &TMedico::CPF},
    {"MED_RG", "RG", &TMedico::RG},
    {"MED_NATURAL", "Naturalidade", &TMedico::Natural},
    {"MED_NATURAL_UF", "UF de Naturalidade", &TMedico::NatUF},
    {"MED_PAI", "Pai", &TMedico::Pai},
    {"MED_MAE", "Mãe", &TMedico::Mae},
    {"MED_LOGRADOURO", "Logradouro", &TMedico::Logradouro},
    {"MED_COMPLEMENTO", "Complemento", &TMedico::Complemento},
    {"MED_BAIRRO", "Bairro", &TMedico::Bairro},
    {"MED_CIDADE", "Cidade", &TMedico::Cidade},
    {"MED_UF", "UF", &TMedico::UF},
    {"MED_CEP", "CEP", &TMedico::CEP},
    {"MED_FONE1", "Fone1", &TMedico::Fone1},
    {"MED_FONE2", "Fone2", &TMedico::Fone2},
    {"MED_FONE3", "Fone3", &TMedico::Fone3},
    {"MED_EMAIL", "Email", &TMedico::Email},
};

// The fields of a record whose text is longer than its column, each with that column's length.
// A text the operator could not type (pasted into a form, or lengthened by the save's own
// normalisation) is refused here in the operator's words, not by the server in its own.
template <class TRecord, std::size_t N>
std::vector<std::pair<const TTextField<TRecord>*, int>>
TooLongTexts(const TRecord& record, const TTextField<TRecord> (&fields)[N]) {
    // A length of 0 (a column that is not text or is unknown) means the field is never reported.
    // Example: a column declared 40 long and a 41-character text give the pair (field, 40).
    std::vector<std::pair<const TTextField<TRecord>*, int>> found;
    for (const TTextField<TRecord>& field : fields) {
        const int length = TextColumnLength(QString::fromLatin1(field.Column));
        if (length > 0 && (record.*field.Member).size() > length) {
            found.emplace_back(&field, length);
        }
    }
    return found;
}

// One word of a name search: the name holds parameter p<k> ("%word%"). The Brazilian collation
// of the character set compares without regard to case or accents, so that "jose conc" finds
// "José da Conceição" as "JOSÉ CONC" does.
QString NameMatches(const QString& column, int k) {
    // The trailing space lets the next condition be appended directly. Example:
    // NameMatches("PAC_NOME", 2) gives "PAC_NOME collate WIN_PTBR like :p2 ".
    return QStringLiteral("%1 collate WIN_PTBR like :p%2 ").arg(column).arg(k);
}

// Returns the schema's spelling, so the SQL only ever gets a known column name. An unknown name
// throws a TDBError, which the list functions do not catch and pass to their caller.
QString SortColumnOrThrow(const QStringList& columns, const QString& name) {
    const QString column = FindColumn(columns, name);
    if (column.isEmpty()) {
        throw TDBError(QStringLiteral("Coluna de ordenação desconhecida: \"%1\"").arg(name));
    }
    return column;
}

} // namespace

// Only a reference to the data module is kept, so the module must outlive this object.
TBDEndomira::TBDEndomira(TDataModule1& dataModule) : DM_(dataModule) {}

// ---------------------------------------------------------------------------------------------
// Schema version and errors

QString TBDEndomira::GetDBVersion() {
    // Reads the first DB_INFO row only; with no row at all the result is an empty text, which does
    // not match the legacy version.
    QSqlQuery query = DM_.Execute({QStringLiteral("select * from DB_INFO")});
    return TDataModule1::Next(query) ? ColumnText(query, QStringLiteral("DB_VERSION")) : QString();
}

void TBDEndomira::CheckDBUpgrade() {
    // Only a database still at the legacy version is altered; any other version is left as it is.
    if (GetDBVersion() != kLegacyDBVersion) {
        return;
    }
    // A failing step ends the upgrade without a word: once the constraint is gone the first
    // statement fails at every later opening. A server that refuses to write its system tables
    // refuses the second step, which leaves PAC_CPF required; an empty CPF is stored as an
    // empty text, which several patients may then share.
    try {
        AlterPatientTable();
    } catch (const TDBError&) {
    }
}

void TBDEndomira::AlterPatientTable() {
    // Both statements run in the open transaction. Commit makes them lasting, and a throw from
    // either leaves the commit unreached.
    DM_.Execute({QStringLiteral("alter table paciente Drop Constraint INTEG_6")});
    DM_.Execute({QStringLiteral("update RDB$RELATION_FIELDS "), QStringLiteral("set "),
                 QStringLiteral("RDB$NULL_FLAG = 0 "),
                 QStringLiteral("where RDB$FIELD_NAME = 'PAC_CPF' and "),
                 QStringLiteral("RDB$RELATION_NAME = 'PACIENTE'")});
    DM_.Commit();
}

// kind comes from the caller: 1 for patients, 2 for doctors, 3 for exams. Only patients and
// doctors have duplicate-key messages of their own. Every other case goes to KnownDBCause and then
// to the server's own text cut to kMaxMessage.
QString TBDEndomira::DBErrorText(int kind, const QString& message) {
    const QString cut = message.left(kMaxMessage);
    const bool duplicate = message.contains(QStringLiteral("violation of PRIMARY"));
    auto digitAfterUnderscore = [&]() {
        // The constraint number is the one digit right after the first underscore anywhere in the
        // message, and 0 when there is no underscore or no digit follows it. Example: a message
        // whose first underscore is in "INTEG_3" gives 3. Only one digit is read, so "INTEG_31"
        // also gives 3.
        const qsizetype underscore = message.indexOf(u'_');
        if (underscore < 0 || underscore + 1 >= message.size()) {
            return 0;
        }
        const QChar c = message[underscore + 1];
        return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
    };
    // A patient's duplicate key is told apart by that digit: 3 is the record number and 6 the CPF.
    // Any other digit shows the cut server text under an unexpected-error heading.
    if (kind == 1 && duplicate) {
        switch (digitAfterUnderscore()) {
        case 3:
            return QStringLiteral(
                "ERRO! PRONTUÁRIO DUPLICADO!\n\nNão é Possível Cadastrar Prontuário Duplicado!");
        case 6:
            return QStringLiteral(
                "ERRO! CPF DUPLICADO!\n\nNão é Possível Cadastrar CPF Duplicado!");
        default:
            return QStringLiteral("ERRO Inesperado!\n") + cut;
        }
    }
    // Matches the text BirthDate throws, and any server message with the same words.
    if (kind == 1 && message.contains(QStringLiteral("valid date"))) {
        return QStringLiteral("Data de Nascimento inválida!");
    }
    // For a doctor only digit 8, the CRM, has its own message. Any other duplicate shows the cut
    // server text.
    if (kind == 2 && duplicate) {
        if (digitAfterUnderscore() == 8) {
            return QStringLiteral("ERRO! CRM DUPLICADO!\n\nNão é Possível Cadastrar !");
        }
        return QStringLiteral("ERRO Inesperado!\n") + cut;
    }
    // The server's English words for causes the operator can act on become Portuguese.
    if (const auto known = KnownDBCause(message)) {
        return known->left(kMaxMessage);
    }
    return cut;
}

void TBDEndomira::ShowDBError(int kind, const QString& message) {
    ShowError(DBErrorText(kind, message));
}

// ---------------------------------------------------------------------------------------------
// Checks and normalisations

bool TBDEndomira::IsValidCPF(const QString& text) {
    // The trimmed text must have exactly 11 characters and the text as given at least 11.
    // Positions 0 to 10 of the text as given are then read.
    if (text.trimmed().size() != 11 || text.size() < 11) {
        return false;
    }
    // The digits are read from the text as typed, position by position.
    auto digit = [&](int i) {
        // A character that is not a digit counts as 0 in the sums.
        const QChar c = text[i];
        return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
    };
    int s1 = 0;
    int sum = 0;
    // The first check digit weighs the nine digits from 10 down to 2. The second weighs them from
    // 11 down to 3, computed as s1 plus their plain sum, and adds the first check digit times 2.
    // Example "11111111111": s1 = 54, r1 = 10, check1 = 1; sum = 9, s2 = 54 + 9 + 2 = 65, r2 = 10,
    // check2 = 1, so the CPF is accepted.
    for (int i = 0; i < 9; ++i) {
        s1 += (10 - i) * digit(i);
        sum += digit(i);
    }
    const int r1 = s1 % 11;
    // A remainder of 0 or 1 gives 0 and any other remainder gives 11 - r (1 to 9), so a check
    // digit is always 0 to 9.
    const int check1 = r1 < 2 ? 0 : 11 - r1;
    const int s2 = s1 + sum + 2 * check1;
    const int r2 = s2 % 11;
    const int check2 = r2 < 2 ? 0 : 11 - r2;
    // The last two characters are compared as characters, so a non-digit in either place fails.
    return text[9] == QChar(u'0' + check1) && text[10] == QChar(u'0' + check2);
}

bool TBDEndomira::IsValidDate(const QString& text) {
    // The shape dd/mm/yyyy is checked first: the day's first digit 0 to 3, the month's 0 or 1,
    // slashes at 2 and 5. "5/3/2020" fails on its length and "2020/03/05" on its shape.
    if (text.size() != 10) {
        return false;
    }
    auto isDigit = [&](int i) { return text[i] >= u'0' && text[i] <= u'9'; };
    if (!(text[0] >= u'0' && text[0] <= u'3') || !isDigit(1) || text[2] != u'/' ||
        !(text[3] >= u'0' && text[3] <= u'1') || !isDigit(4) || text[5] != u'/' || !isDigit(6) ||
        !isDigit(7) || !isDigit(8) || !isDigit(9)) {
        return false;
    }
    const int day = text.mid(0, 2).toInt();
    const int month = text.mid(3, 2).toInt();
    const int year = text.mid(6, 4).toInt();
    // The calendar then rules out days a month lacks. "31/04/2020" and "29/02/2021" pass the shape
    // test but fail here, as does "00/01/2000". A year of "0000" is refused too.
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

QString TBDEndomira::ProperCaseName(const QString& text) {
    // Everything is lowered first, then each character at the start or after a space is raised,
    // using the Windows-1252 rules so accented letters change too. Example: "JOSÉ DA SILVA"
    // becomes "José Da Silva" at this step.
    QString result = Win1252LowerText(text);
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (i == 0 || result[i - 1] == u' ') {
            result[i] = Win1252Upper(result[i]);
        }
    }
    // The particles do, da, de, dos and das stay lower-case after the first word.
    static const QString kParticles[] = {QStringLiteral("Do "), QStringLiteral("Da "),
                                         QStringLiteral("De "), QStringLiteral("Dos"),
                                         QStringLiteral("Das")};
    // The scan starts at the second character, so a leading particle keeps its capital, and only
    // the D is lowered. Example: "José Da Silva" becomes "José da Silva", while "Da Silva" stays
    // as it is. "Dos" and "Das" are matched without a following space, so any word starting with
    // those letters also gets a lower-case d.
    for (qsizetype i = 1; i + 3 <= result.size(); ++i) {
        const QStringView three = QStringView(result).mid(i, 3);
        for (const QString& particle : kParticles) {
            if (three == particle) {
                result[i] = u'd';
                break;
            }
        }
    }
    return result;
}

bool TBDEndomira::IsValidEmail(const QString& trimmedEmail) {
    // Without an address the e-mail counts as valid. Otherwise it needs an @ and a dot, in any
    // order, and no space.
    if (trimmedEmail.isEmpty()) {
        return true;
    }
    return trimmedEmail.contains(u'@') && trimmedEmail.contains(u'.') &&
           !trimmedEmail.contains(u' ');
}

// ---------------------------------------------------------------------------------------------
// Patients

bool TBDEndomira::SavePatient(TPaciente& p) {
    QString lines;
    int failures = 0;
    // Each failure adds a line numbered with two zero-padded digits. Example: a record number and
    // a name both missing give "01 - Número de Prontuário Inválido!" and "02 - Nome de Paciente
    // Inválido!". All checks run, so one dialog lists every failure.
    auto fail = [&](const QString& message) {
        ++failures;
        lines += QStringLiteral("%1").arg(failures, 2, 10, QLatin1Char('0')) + message + u'\n';
    };
    // The trimmed texts are written back into p, so the form holds them even when the save is
    // refused further on.
    p.Prontuario = p.Prontuario.trimmed();
    // A record number the INTEGER column cannot hold (ten digits above 2147483647) is as
    // invalid as none.
    if (p.Prontuario.isEmpty() || !TryTextToInt(p.Prontuario)) {
        fail(QStringLiteral(" - Número de Prontuário Inválido!"));
    }
    p.Nome = p.Nome.trimmed();
    if (p.Nome.isEmpty()) {
        fail(QStringLiteral(" - Nome de Paciente Inválido!"));
    }
    // An empty CPF is allowed and stored as an empty text. A non-empty one is checked as typed,
    // without trimming.
    if (!p.CPF.isEmpty() && !IsValidCPF(p.CPF)) {
        fail(QStringLiteral(" - Número de CPF Inválido!"));
    }
    // The issuer is measured as given, without trimming.
    if (p.Orgao.size() > 6) {
        fail(QStringLiteral(" - Orgão Expeditor deve ter no máximo 6 caracteres!"));
    }
    p.Email = p.Email.trimmed();
    if (!IsValidEmail(p.Email)) {
        fail(QStringLiteral(" - Email Inválido!"));
    }
    // Each overlong field gets its own numbered line, with the name the operator knows and its
    // column's length.
    for (const auto& [field, length] : TooLongTexts(p, kPatientTexts)) {
        fail(QStringLiteral(" - %1 deve ter no máximo %2 caracteres!")
                 .arg(QString::fromUtf8(field->Name))
                 .arg(length));
    }
    // When any check fails, no statement runs and the data module is not used.
    if (failures > 0) {
        ShowError(QStringLiteral("ERRO! DADO(S) INVÁLIDO(S)!\n\n") + lines);
        return false;
    }

    // Proper casing runs only after the checks. Sexo, Civil, Sangue, CPF, RG, Orgao, the UFs, CEP,
    // the phones and Observacoes keep the case they were typed in.
    p.Nome = ProperCaseName(p.Nome);
    p.Prof = ProperCaseName(p.Prof);
    p.Natural = ProperCaseName(p.Natural);
    p.Pai = ProperCaseName(p.Pai);
    p.Mae = ProperCaseName(p.Mae);
    p.Logradouro = ProperCaseName(p.Logradouro);
    p.Complemento = ProperCaseName(p.Complemento);
    p.Bairro = ProperCaseName(p.Bairro);
    p.Cidade = ProperCaseName(p.Cidade);
    p.Email = Win1252LowerText(p.Email);

    try {
        // Building the map converts the record number and the birth date, so a text that is not a
        // number or not a date throws TDBError before any statement runs. The catch below then
        // reports it as a patient error.
        QVariantMap params{
            {QStringLiteral("prontuario"), RecordNumber(p.Prontuario)},
            {QStringLiteral("nome"), BindText(p.Nome)},
            {QStringLiteral("sexo"), BindText(p.Sexo)},
            {QStringLiteral("prof"), BindText(p.Prof)},
            {QStringLiteral("civil"), BindText(p.Civil)},
            {QStringLiteral("sangue"), BindText(p.Sangue)},
            {QStringLiteral("cpf"), BindText(p.CPF)},
            {QStringLiteral("rg"), BindText(p.RG)},
            {QStringLiteral("orgao"), BindText(p.Orgao)},
            {QStringLiteral("nascimento"), BirthDate(p.Nascimento)},
            {QStringLiteral("pai"), BindText(p.Pai)},
            {QStringLiteral("mae"), BindText(p.Mae)},
            {QStringLiteral("natural"), BindText(p.Natural)},
            {QStringLiteral("nat_uf"), BindText(p.NatUF)},
            {QStringLiteral("logradouro"), BindText(p.Logradouro)},
            {QStringLiteral("complemento"), BindText(p.Complemento)},
            {QStringLiteral("bairro"), BindText(p.Bairro)},
            {QStringLiteral("cidade"), BindText(p.Cidade)},
            {QStringLiteral("uf"), BindText(p.UF)},
            {QStringLiteral("cep"), BindText(p.CEP)},
            {QStringLiteral("fone1"), BindText(p.Fone1)},
            {QStringLiteral("fone2"), BindText(p.Fone2)},
            {QStringLiteral("fone3"), BindText(p.Fone3)},
            {QStringLiteral("email"), BindText(p.Email)},
            {QStringLiteral("observacoes"), BindText(p.Observacoes)},
        };
        // An Id of -1 marks a patient not stored yet.
        if (p.Id == -1) {
            // The new id is read from the inserted row itself: a CPF may be empty or shared.
            QSqlQuery query = DM_.Execute(
                {QStringLiteral("Insert into paciente"),
                 QStringLiteral(
                     "(Pac_Prontuario, Pac_Nome, Pac_Sexo, Pac_Prof, Pac_Civil, Pac_Sangue, "
                     "Pac_CPF, Pac_RG, Pac_ORGAO, Pac_Nascimento, Pac_Pai, Pac_Mae, Pac_Natural, "
                     "Pac_Nat_UF, Pac_Logradouro, Pac_Complemento, Pac_Bairro, Pac_Cidade, "
                     "Pac_UF, Pac_CEP, Pac_Fone1, Pac_Fone2, Pac_Fone3, Pac_Email, "
                     "Pac_Observacoes)"),
                 QStringLiteral(
                     "values (:prontuario, :nome, :sexo, :prof, :civil, :sangue, :cpf, :rg, "
                     ":orgao, :nascimento, :pai, :mae, :natural, :nat_uf, :logradouro, "
                     ":complemento, :bairro, :cidade, :uf, :cep, :fone1, :fone2, :fone3, "
                     ":email, :observacoes)"),
                 QStringLiteral("returning PAC_ID")},
                params);
            if (!TDataModule1::Next(query)) {
                throw TDBError(QStringLiteral("O paciente inserido não retornou seu código."));
            }
            // The id goes back into p, so saving the same record again updates it instead of
            // inserting a second row.
            p.Id = query.value(0).toInt();
        } else {
            // The update binds the same parameters plus the id and rewrites every column of the
            // form. PAC_STATUS and PAC_IDADE are left untouched.
            params.insert(QStringLiteral("id"), p.Id);
            const QSqlQuery update = DM_.Execute({QStringLiteral("Update paciente set "),
                                                  QStringLiteral(" Pac_Prontuario=:prontuario,"),
                                                  QStringLiteral(" Pac_Nome=:nome,"),
                                                  QStringLiteral(" Pac_Sexo=:sexo,"),
                                                  QStringLiteral(" Pac_Prof=:prof, "),
                                                  QStringLiteral(" Pac_Civil=:civil,"),
                                                  QStringLiteral(" Pac_Sangue=:sangue,"),
                                                  QStringLiteral(" Pac_CPF=:cpf,"),
                                                  QStringLiteral(" Pac_RG=:rg,"),
                                                  QStringLiteral(" Pac_ORGAO=:orgao,"),
                                                  QStringLiteral(" Pac_Nascimento=:nascimento,"),
                                                  QStringLiteral(" Pac_Pai=:pai,"),
                                                  QStringLiteral(" Pac_Mae=:mae,"),
                                                  QStringLiteral(" Pac_Natural=:natural,"),
                                                  QStringLiteral(" Pac_Nat_UF=:nat_uf,"),
                                                  QStringLiteral(" Pac_Logradouro=:logradouro,"),
                                                  QStringLiteral(" Pac_Complemento=:complemento,"),
                                                  QStringLiteral(" Pac_Bairro=:bairro,"),
                                                  QStringLiteral(" Pac_Cidade=:cidade,"),
                                                  QStringLiteral(" Pac_UF=:uf,"),
                                                  QStringLiteral(" Pac_CEP=:cep,"),
                                                  QStringLiteral(" Pac_Fone1=:fone1,"),
                                                  QStringLiteral(" Pac_Fone2=:fone2,"),
                                                  QStringLiteral(" Pac_Fone3=:fone3,"),
                                                  QStringLiteral(" Pac_Email=:email,"),
                                                  QStringLiteral(" Pac_Observacoes=:observacoes"),
                                                  QStringLiteral(" where PAC_ID=:id")},
                                                 params);
            // A patient that is no longer there is not reported as saved.
            if (update.numRowsAffected() == 0) {
                throw TDBError(QStringLiteral("ID não Encontrado!"));
            }
        }
    } catch (const TDBError& error) {
        // Errors of the conversions, the insert or the update are all shown as patient errors, so
        // a duplicate record number or CPF gets its own message.
        ShowDBError(1, error.Message());
        return false;
    }
    return true;
}

// Status changes are committed as they are made: a crash before the next save loses none.

bool TBDEndomira::DeactivatePatient(int id) {
    // found is set inside the lambda and read after it. An id with no row leaves it false: nothing
    // is updated, the dialog says the id was not found, and false is returned.
    bool found = false;
    try {
        DM_.CommitAtOnce([&] {
            const QVariantMap params{{QStringLiteral("id"), id}};
            QSqlQuery query =
                DM_.Execute({QStringLiteral("select * from paciente where PAC_ID=:id")}, params);
            found = TDataModule1::Next(query);
            // Only an active patient (status 1) is set to 0. A patient in any other status is left
            // as it is and still counts as found.
            if (found && ColumnInt(query, QStringLiteral("PAC_STATUS")) == 1) {
                DM_.Execute({QStringLiteral("Update paciente set Pac_Status=0 ") +
                             QStringLiteral(" where PAC_ID=:id")},
                            params);
            }
        });
    } catch (const TDBError& error) {
        ShowDBError(1, error.Message());
        return false;
    }
    if (!found) {
        ShowError(QStringLiteral("ID não Encontrado!"));
    }
    return found;
}

bool TBDEndomira::RestorePatient(int id) {
    try {
        DM_.CommitAtOnce([&] {
            // The status is set to 1 whether or not the id exists. A missing patient is not
            // reported, and true is returned.
            DM_.Execute({QStringLiteral("update paciente set PAC_STATUS=1 where PAC_ID=:id")},
                        {{QStringLiteral("id"), id}});
        });
    } catch (const TDBError& error) {
        ShowDBError(1, error.Message());
        return false;
    }
    return true;
}

// Unlike the functions above, nothing is caught here: a TDBError reaches the caller without a
// dialog.
void TBDEndomira::SetPatientStatus(int id, int status) {
    DM_.CommitAtOnce([&] {
        DM_.Execute(
            {QStringLiteral("Update Paciente set PAC_STATUS=:ParamSTATUS where PAC_ID=:ParamID")},
            {{QStringLiteral("ParamSTATUS"), status}, {QStringLiteral("ParamID"), id}});
    });
}

QStringList TBDEndomira::NameConditions(const QString& name, const QString& column,
                                        QVariantMap& params, bool includeFirst) {
    QStringList lines;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return lines;
    }
    // Splitting on single spaces keeps empty words. Two spaces in a row give the pattern "%%",
    // which every name matches.
    const QStringList words = trimmed.split(u' ');
    const int count = std::min<int>(static_cast<int>(words.size()), kMaxNameWords);
    for (int k = 1; k <= count; ++k) {
        // Every word is bound, the first one even when includeFirst is false, because the caller
        // then writes the p1 condition itself, as ListDoctors does. Example: "jose conc" binds p1
        // "%jose%" and p2 "%conc%"; with includeFirst it gives "and PAC_NOME collate WIN_PTBR like
        // :p1 " followed by a p2 line joined by Connective_.
        params.insert(QStringLiteral("p%1").arg(k), u'%' + words[k - 1] + u'%');
        if (k == 1) {
            if (includeFirst) {
                lines << QStringLiteral("and ") + NameMatches(column, 1);
            }
        } else {
            // Words after the first are joined with Connective_. ListPatients sets it to "and", so
            // each word must occur in the name.
            lines << Connective_ + u' ' + NameMatches(column, k);
        }
    }
    return lines;
}

void TBDEndomira::FlipSortDirection() {
    // Any direction other than exactly "ASC" becomes "ASC".
    SortDirection_ =
        SortDirection_ == QStringLiteral("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
}

int TBDEndomira::ListPatients(const QString& name, int status, int recordNumber, const QString& cpf,
                              int doctorId, const QString& sex, const QString& dateFrom,
                              const QString& dateTo, const QString& sortKey, int rowToRestore) {
    Connective_ = QStringLiteral("and");
    const std::optional<QDate> from = DateIfValid(dateFrom);
    const std::optional<QDate> to = DateIfValid(dateTo);
    // The range applies only when both ends are valid dates; a single valid end is ignored.
    const bool datesInForce = from && to;

    // The sort column is checked before anything else changes.
    QString sortColumn;
    QString direction = SortDirection_;
    // A key without a sign toggles the last direction, so sorting by the same column again
    // reverses it. With a sign, "-" asks for ascending and "+" for descending, and the first
    // character is dropped as the sign. Example: "-PAC_NOME" gives PAC_NOME ASC; "PAC_NOME" after
    // an ascending list gives DESC.
    if (!sortKey.isEmpty()) {
        QString key = sortKey;
        if (!key.contains(u'-') && !key.contains(u'+')) {
            direction =
                direction == QStringLiteral("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
        } else {
            direction = key.contains(u'-') ? QStringLiteral("ASC") : QStringLiteral("DESC");
            key.remove(0, 1);
        }
        // An unknown column throws here, before SortDirection_ or the grid changes.
        sortColumn = SortColumnOrThrow(PatientListColumns(), key);
    }

    // Without a date range each patient is one row: the exam count is a subquery and "has an
    // exam (by this doctor)" an exists test, so that the server neither joins nor groups every
    // patient, and the list can be fetched a block at a time with its count taken apart under
    // the same conditions. A date range keeps the join, which gives one row per exam date.
    const bool joinExams = datesInForce;
    const QString patientColumns = PatientListSelectColumns();
    // The exams a patient's row counts, and that make a patient listed at all.
    QString examTest;
    // A doctorId above 0 counts and requires that doctor's exams, and 0 counts and requires any
    // exam with a doctor. A negative id sets no exam test, so every patient is listed and all
    // their exams are counted.
    if (doctorId > 0) {
        examTest = QStringLiteral("Exm_Medico=:ParamDoctor");
    } else if (doctorId == 0) {
        examTest = QStringLiteral("Exm_Medico is not NULL");
    }

    QVariantMap params;
    QStringList conditions;
    // Status 0 or 1 selects that status, and 2 selects every status from 0 up.
    if (status == 0 || status == 1) {
        conditions << QStringLiteral("where PAC_Status=:status ");
        params.insert(QStringLiteral("status"), status);
    } else if (status == 2) {
        conditions << QStringLiteral("where PAC_Status>=0 ");
    } else {
        conditions << QStringLiteral("where PAC_Status=123 ");
    }
    // A record number above 0 takes precedence and the CPF is then ignored. A CPF matches anywhere
    // in the column, so "123" finds every CPF that contains it.
    if (recordNumber > 0) {
        conditions << QStringLiteral("and Pac_Prontuario=:ParamPront ");
        params.insert(QStringLiteral("ParamPront"), recordNumber);
    } else if (!cpf.isEmpty()) {
        conditions << QStringLiteral("and Pac_CPF like :ParamCPF ");
        params.insert(QStringLiteral("ParamCPF"), u'%' + cpf + u'%');
    }
    if (doctorId > 0) {
        params.insert(QStringLiteral("ParamDoctor"), doctorId);
    }
    // With the join, the exam test is a plain condition on the joined exam rows.
    if (doctorId >= 0 && joinExams) {
        conditions << QStringLiteral("and ") + examTest + u' ';
    }
    if (!sex.isEmpty()) {
        conditions << QStringLiteral("and Pac_Sexo=:ParamSexo ");
        params.insert(QStringLiteral("ParamSexo"), sex);
    }
    if (datesInForce) {
        // between includes both ends, and both bounds are bound as QDate values rather than texts.
        conditions << QStringLiteral("and (EXM_DATA between :DataI and :DataF) ");
        params.insert(QStringLiteral("DataI"), *from);
        params.insert(QStringLiteral("DataF"), *to);
    }
    conditions << NameConditions(name, QStringLiteral("PAC_NOME"), params, true);
    if (doctorId >= 0 && !joinExams) {
        // Last: the server tests the conditions in this order, and the name rules out most
        // patients at the cost of a comparison, where this looks their exams up.
        conditions << QStringLiteral("and exists (select 1 from exame where EXM_Paciente=PAC_ID "
                                     "and ") +
                          examTest + QStringLiteral(") ");
    }

    QStringList lines;
    QStringList countLines;
    if (joinExams) {
        // Grouping by the patient's columns and the exam date makes a patient appear once for each
        // exam date in the range, with the count of exams on that date.
        lines << QStringLiteral("select distinct ") + patientColumns
              << (datesInForce ? QStringLiteral("EXM_DATA as PAC_EXMDATA,")
                               : QStringLiteral("current_date as PAC_EXMDATA,"))
              << QStringLiteral("count(EXM_ID) as PAC_TOTALEXAME from paciente left join exame "
                                "on PAC_ID=EXM_Paciente ")
              << conditions
              << QStringLiteral(
                     "group by PAC_ID,PAC_STATUS,PAC_PRONTUARIO,PAC_NOME,PAC_SEXO,PAC_PROF,"
                     "PAC_CIVIL,PAC_SANGUE,PAC_CPF,PAC_RG,PAC_ORGAO,PAC_NASCIMENTO,PAC_IDADE,"
                     "PAC_NATURAL,PAC_NAT_UF,PAC_PAI,PAC_MAE,PAC_LOGRADOURO,PAC_COMPLEMENTO,"
                     "PAC_BAIRRO,PAC_CIDADE,PAC_UF,PAC_CEP,PAC_FONE1,PAC_FONE2,PAC_FONE3,"
                     "PAC_EMAIL,PAC_OBSERVACOES,PAC_IDADE,PAC_EXMDATA");
    } else {
        // PAC_EXMDATA holds the current date, so both branches give the grid the same columns.
        lines << QStringLiteral("select ") + patientColumns
              << QStringLiteral("current_date as PAC_EXMDATA,")
              << PatientExamCountFrom(examTest.isEmpty() ? QString()
                                                         : QStringLiteral(" and ") + examTest)
              << conditions;
        // The count repeats the same conditions on paciente alone, with the same parameters; only
        // this branch builds one.
        countLines << QStringLiteral("select count(*) from paciente ") << conditions;
    }
    // Without a sort key the list is ordered by name and SortDirection_ is kept. With a key, the
    // chosen direction is stored for the next toggle, and the name breaks ties between equal
    // values.
    if (sortColumn.isEmpty()) {
        lines << QStringLiteral("order by PAC_NOME");
    } else {
        SortDirection_ = direction;
        QString order = QStringLiteral("order by ") + sortColumn + u' ' + direction;
        if (sortColumn != QStringLiteral("PAC_NOME")) {
            order += QStringLiteral(" ,PAC_NOME ASC");
        }
        lines << order;
    }
    const int count = DM_.OpenList(TList::Patients, lines, params, countLines);
    // rowToRestore counts from 1, and the data module's row counts from 0. With 0 or less the
    // current row is left to the data module.
    if (rowToRestore > 0) {
        DM_.SetCurrentRow(TList::Patients, rowToRestore - 1);
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Doctors

bool TBDEndomira::SaveDoctor(TMedico& d) {
    // Unlike SavePatient, each doctor check stops the save at its first failure with a dialog of
    // its own. The CPF is checked as typed, before anything is trimmed.
    if (!d.CPF.isEmpty() && !IsValidCPF(d.CPF)) {
        ShowError(QStringLiteral("Número de CPF Inválido!"));
        return false;
    }
    d.Nome = d.Nome.trimmed();
    if (d.Nome.isEmpty()) {
        ShowError(QStringLiteral("Nome de Medico Inválido!"));
        return false;
    }
    d.Sexo = d.Sexo.trimmed().toUpper();
    // The title is searched anywhere in the name, after raising it with the Windows-1252 rules. So
    // "Dra. Ana" and "dr joão" both count as already titled.
    QString upper = d.Nome;
    for (QChar& c : upper) {
        c = Win1252Upper(c);
    }
    const bool hasTitle =
        upper.contains(QStringLiteral("DR. ")) || upper.contains(QStringLiteral("DRA. ")) ||
        upper.contains(QStringLiteral("DR ")) || upper.contains(QStringLiteral("DRA "));
    // Kept so that the length message can tell whether a title was added here.
    const QString typedName = d.Nome;
    if (!hasTitle) {
        // Example: "maria souza" with sex "f" (raised to "F") becomes "Dra. maria souza" and later
        // "Dra. Maria Souza". Without a title and with a sex other than M or F, the save is
        // refused.
        if (d.Sexo == QStringLiteral("M")) {
            d.Nome = QStringLiteral("Dr. ") + d.Nome;
        } else if (d.Sexo == QStringLiteral("F")) {
            d.Nome = QStringLiteral("Dra. ") + d.Nome;
        } else {
            ShowError(
                QStringLiteral("Nome de Médico Inválido\nDigite o título ou selecione o sexo!"));
            return false;
        }
    }
    d.CRM = d.CRM.trimmed();
    if (d.CRM.isEmpty()) {
        ShowError(QStringLiteral("CRM Inválido!"));
        return false;
    }
    if (d.Orgao.size() > 6) {
        ShowError(QStringLiteral("Orgão Expeditor deve ter no máximo 6 caracteres!"));
        return false;
    }
    d.Email = d.Email.trimmed();
    if (!IsValidEmail(d.Email)) {
        ShowError(QStringLiteral("Email Inválido!"));
        return false;
    }
    // Only the first overlong field is reported, in kDoctorTexts order.
    if (const auto tooLong = TooLongTexts(d, kDoctorTexts); !tooLong.empty()) {
        const auto& [field, length] = tooLong.front();
        // The name may have grown by the title the save put in front of it.
        const bool titled = field->Member == &TMedico::Nome && d.Nome != typedName;
        ShowError(QStringLiteral("%1 deve ter no máximo %2 caracteres%3!")
                      .arg(QString::fromUtf8(field->Name))
                      .arg(length)
                      .arg(titled ? QStringLiteral(", título incluído") : QString()));
        return false;
    }
    // The birth date is optional, but a date typed wrong is refused rather than dropped.
    const bool hasBirthDate = IsValidDate(d.Nascimento);
    // IsEmptyDateText decides which texts count as no date at all; any other invalid text is
    // refused.
    if (!hasBirthDate && !IsEmptyDateText(d.Nascimento)) {
        ShowError(QStringLiteral("Data de Nascimento inválida!"));
        return false;
    }

    d.Nome = ProperCaseName(d.Nome);
    d.Especialidade = ProperCaseName(d.Especialidade);
    d.Natural = ProperCaseName(d.Natural);
    d.Pai = ProperCaseName(d.Pai);
    d.Mae = ProperCaseName(d.Mae);
    d.Logradouro = ProperCaseName(d.Logradouro);
    d.Complemento = ProperCaseName(d.Complemento);
    d.Bairro = ProperCaseName(d.Bairro);
    d.Cidade = ProperCaseName(d.Cidade);
    d.Email = Win1252LowerText(d.Email);

    try {
        QVariantMap params{
            {QStringLiteral("nome"), BindText(d.Nome)},
            {QStringLiteral("sexo"), BindText(d.Sexo)},
            {QStringLiteral("crm"), BindText(d.CRM)},
            {QStringLiteral("especialidade"), BindText(d.Especialidade)},
            {QStringLiteral("cpf"), BindText(d.CPF)},
            {QStringLiteral("rg"), BindText(d.RG)},
            {QStringLiteral("orgao"), BindText(d.Orgao)},
            {QStringLiteral("natural"), BindText(d.Natural)},
            {QStringLiteral("nat_uf"), BindText(d.NatUF)},
            {QStringLiteral("pai"), BindText(d.Pai)},
            {QStringLiteral("mae"), BindText(d.Mae)},
            {QStringLiteral("logradouro"), BindText(d.Logradouro)},
            {QStringLiteral("complemento"), BindText(d.Complemento)},
            {QStringLiteral("bairro"), BindText(d.Bairro)},
            {QStringLiteral("cidade"), BindText(d.Cidade)},
            {QStringLiteral("uf"), BindText(d.UF)},
            {QStringLiteral("cep"), BindText(d.CEP)},
            {QStringLiteral("fone1"), BindText(d.Fone1)},
            {QStringLiteral("fone2"), BindText(d.Fone2)},
            {QStringLiteral("fone3"), BindText(d.Fone3)},
            {QStringLiteral("email"), BindText(d.Email)},
            {QStringLiteral("observacoes"), BindText(d.Observacoes)},
        };
        // Without a birth date the column is left out of both statements. The insert then does not
        // set it, and an update keeps the date already stored.
        if (hasBirthDate) {
            params.insert(QStringLiteral("nascimento"), *TextToDate(d.Nascimento));
        }
        if (d.Id == -1) {
            QSqlQuery query = DM_.Execute(
                {QStringLiteral("Insert into medico"),
                 QStringLiteral("(Med_Nome, Med_Sexo, Med_CRM, Med_Especialidade, Med_CPF, "
                                "Med_RG, Med_ORGAO, ") +
                     (hasBirthDate ? QStringLiteral("Med_Nascimento, ") : QString()) +
                     QStringLiteral("Med_Natural, Med_Natural_UF, Med_Pai, Med_Mae, "
                                    "Med_Logradouro, Med_Complemento, Med_Bairro, Med_Cidade, "
                                    "Med_UF, Med_CEP, Med_Fone1, Med_Fone2, Med_Fone3, "
                                    "Med_Email, Med_Observacoes)"),
                 QStringLiteral("values (:nome, :sexo, :crm, :especialidade, :cpf, :rg, "
                                ":orgao, ") +
                     (hasBirthDate ? QStringLiteral(":nascimento, ") : QString()) +
                     QStringLiteral(":natural, :nat_uf, :pai, :mae, :logradouro, "
                                    ":complemento, :bairro, :cidade, :uf, :cep, :fone1, "
                                    ":fone2, :fone3, :email, :observacoes)"),
                 QStringLiteral("returning MED_ID")},
                params);
            if (!TDataModule1::Next(query)) {
                throw TDBError(QStringLiteral("O médico inserido não retornou seu código."));
            }
            // The id goes back into d, so saving the same record again updates it.
            d.Id = query.value(0).toInt();
        } else {
            params.insert(QStringLiteral("id"), d.Id);
            QStringList lines{QStringLiteral("Update medico "),
                              QStringLiteral(" set Med_Nome=:nome,"),
                              QStringLiteral(" Med_Sexo=:sexo,"),
                              QStringLiteral(" Med_CRM=:crm, "),
                              QStringLiteral(" Med_Especialidade=:especialidade, "),
                              QStringLiteral(" Med_CPF=:cpf,"),
                              QStringLiteral(" Med_RG=:rg,"),
                              QStringLiteral(" Med_ORGAO=:orgao,")};
            if (hasBirthDate) {
                lines << QStringLiteral(" Med_Nascimento=:nascimento,");
            }
            lines << QStringLiteral(" Med_Pai=:pai,") << QStringLiteral(" Med_Mae=:mae,")
                  << QStringLiteral(" Med_Natural=:natural,")
                  << QStringLiteral(" Med_Natural_UF=:nat_uf,")
                  << QStringLiteral(" Med_Logradouro=:logradouro,")
                  << QStringLiteral(" Med_Complemento=:complemento,")
                  << QStringLiteral(" Med_Bairro=:bairro,")
                  << QStringLiteral(" Med_Cidade=:cidade,") << QStringLiteral(" Med_UF=:uf,")
                  << QStringLiteral(" Med_CEP=:cep,") << QStringLiteral(" Med_Fone1=:fone1,")
                  << QStringLiteral(" Med_Fone2=:fone2,") << QStringLiteral(" Med_Fone3=:fone3,")
                  << QStringLiteral(" Med_Email=:email,")
                  << QStringLiteral(" Med_Observacoes=:observacoes")
                  << QStringLiteral(" where MED_ID=:id");
            // No affected row means no doctor has that id, and the update changed nothing.
            if (DM_.Execute(lines, params).numRowsAffected() == 0) {
                throw TDBError(QStringLiteral("ID do Médico não Encontrado!"));
            }
        }
    } catch (const TDBError& error) {
        // Kind 2 gives a duplicate CRM its own message.
        ShowDBError(2, error.Message());
        return false;
    }
    return true;
}

int TBDEndomira::ListDoctors(const QString& name, int status, const QString& orderColumn) {
    // The sort column is checked before the grid changes, and an unknown one throws to the caller.
    const QString column =
        orderColumn.isEmpty() ? QString() : SortColumnOrThrow(DoctorColumns(), orderColumn);
    QVariantMap params{{QStringLiteral("status"), status}};
    QStringList lines;
    // A name search puts the first word in the where line itself and lets NameConditions add the
    // others without repeating p1. The status is bound in every branch and used in each of them.
    if (!name.trimmed().isEmpty()) {
        lines << QStringLiteral("select * from MEDICO where ") +
                     NameMatches(QStringLiteral("MED_NOME"), 1);
        lines << NameConditions(name, QStringLiteral("MED_NOME"), params, false);
        lines << QStringLiteral("and MED_STATUS=:status ");
        lines << (column.isEmpty() ? QStringLiteral("order by MED_NOME")
                                   : QStringLiteral("order by ") + column);
    } else if (!column.isEmpty()) {
        // A column other than the name is always sorted ascending here; doctors have no direction
        // toggle.
        lines << QStringLiteral("select * from MEDICO where MED_Status=:status order by ") +
                     column + QStringLiteral(" ASC");
    } else {
        lines << QStringLiteral("select * from MEDICO where MED_Status=:status order by MED_NOME");
    }
    return DM_.OpenList(TList::Doctors, lines, params);
}

bool TBDEndomira::DeactivateDoctor(int id) {
    bool found = false;
    try {
        DM_.CommitAtOnce([&] {
            const QVariantMap params{{QStringLiteral("id"), id}};
            QSqlQuery query =
                DM_.Execute({QStringLiteral("select * from medico where MED_ID=:id")}, params);
            found = TDataModule1::Next(query);
            // Only an active doctor is set to 0; one in any other status is left as it is and
            // still counts as found.
            if (found && ColumnInt(query, QStringLiteral("MED_STATUS")) == 1) {
                DM_.Execute({QStringLiteral("Update medico set Med_Status=0 ") +
                             QStringLiteral(" where Med_ID=:id")},
                            params);
            }
        });
    } catch (const TDBError& error) {
        ShowDBError(2, error.Message());
        return false;
    }
    if (!found) {
        ShowError(QStringLiteral("ID do Médico não Encontrado!"));
    }
    return found;
}

bool TBDEndomira::RestoreAllDoctors() {
    try {
        // Every doctor becomes active, whatever its status; there is no restore for a single id.
        DM_.CommitAtOnce([&] { DM_.Execute({QStringLiteral("update medico set MED_STATUS=1")}); });
    } catch (const TDBError& error) {
        ShowDBError(2, error.Message());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Exams

bool TBDEndomira::StoreExam(TExame& exam, std::span<const TExamFrameImages> frames) {
    // With no frame at all, ChooseStoredFrame returns frames.size() and a default TExamFrameImages
    // with null images is passed on.
    const std::size_t chosen = ChooseStoredFrame(frames);
    const TExamFrameImages none;
    return StoreExam(exam, chosen < frames.size() ? frames[chosen] : none);
}

bool TBDEndomira::StoreExam(TExame& exam, const TExamFrameImages& frame) {
    // A value of 0 means no doctor or no patient was chosen, and nothing is written.
    if (exam.EXM_MEDICO == 0) {
        ShowError(QStringLiteral("Selecione um Médico Responsável!"));
        return false;
    }
    if (exam.EXM_PACIENTE == 0) {
        ShowError(QStringLiteral("Selecione um paciente!"));
        return false;
    }
    // The exam as given is put back on any failure, so a new exam's EXM_ID returns to -1 and the
    // date, time and paths are the caller's again.
    const TExame given = exam;
    // Fixed before the insert changes EXM_ID. It later decides whether an existing folder is moved
    // aside and whether a failed new exam's folder is removed.
    const bool newExam = exam.EXM_ID == -1;
    QString folder;
    QString movedAside;
    std::optional<TExamImageFiles> files;
    try {
        // The row, the three files and the paths as one change committed at once: a crash a
        // moment later loses nothing, and a failure anywhere leaves nothing of the save behind
        // (the row back to before it, the files undone below).
        DM_.CommitAtOnce([&] {
            const QDate today = Today();
            const QTime now = QTime::currentTime();
            // The time is stored to the second, so that the text kept equals the column.
            const QTime time(now.hour(), now.minute(), now.second());
            // Date and time are taken on every save, so an updated exam carries the moment of its
            // last save.
            exam.EXM_DATA = DateToText(today);
            exam.EXM_HORA = time.toString(QStringLiteral("hh:mm:ss"));
            // The update writes only the measurements, fixation, texts, date and time. Doctor,
            // patient, eye, firmware and software are written by the insert alone.
            QVariantMap params{
                {QStringLiteral("data"), today},
                {QStringLiteral("hora"), time},
                {QStringLiteral("FixSide"), BindText(exam.EXM_FIX_SIDE)},
                {QStringLiteral("FixPos"), static_cast<int>(exam.EXM_FIX_POS)},
                {QStringLiteral("TotalCelulas"), exam.EXM_TOTALCELULAS},
                {QStringLiteral("AreaAnalisada"), exam.EXM_AREAANALISADA},
                {QStringLiteral("Densidade"), exam.EXM_DENSIDADE},
                {QStringLiteral("DP"), exam.EXM_DP},
                {QStringLiteral("AreaMin"), exam.EXM_AREAMIN},
                {QStringLiteral("AreaMed"), exam.EXM_AREAMED},
                {QStringLiteral("AreaMax"), exam.EXM_AREAMAX},
                {QStringLiteral("Hexagonais"), exam.EXM_HEXAGONAIS},
                {QStringLiteral("CoefVar"), exam.EXM_COEFVAR},
                {QStringLiteral("TotalIMG"), exam.EXM_TOTALIMG},
                {QStringLiteral("PaqMed"), exam.EXM_PAQUIMETRIA},
                {QStringLiteral("MorphoInfo"), BindText(exam.EXM_MORPHOINFO)},
                {QStringLiteral("MegatInfo"), BindText(exam.EXM_MEGATINFO)},
                {QStringLiteral("Diagnostico"), BindText(exam.EXM_DIAGNOSTICO)},
                {QStringLiteral("Observacao"), BindText(exam.EXM_OBSERVACAO)},
            };
            if (exam.EXM_ID == -1) {
                params.insert(QStringLiteral("medico"), exam.EXM_MEDICO);
                params.insert(QStringLiteral("paciente"), exam.EXM_PACIENTE);
                params.insert(QStringLiteral("olho"), exam.EXM_OLHO);
                params.insert(QStringLiteral("firmware"), BindText(exam.EXM_FIRMWARE));
                params.insert(QStringLiteral("software"), BindText(exam.EXM_SOFTWARE));
                // The id is the inserted row's own, read back with the insert.
                QSqlQuery query = DM_.Execute({QStringLiteral("insert into Exame "),
                                               QStringLiteral("("),
                                               QStringLiteral(" Exm_Medico"),
                                               QStringLiteral(",Exm_Paciente"),
                                               QStringLiteral(",Exm_Data"),
                                               QStringLiteral(",Exm_Hora"),
                                               QStringLiteral(",Exm_Olho"),
                                               QStringLiteral(",Exm_FIX_Side"),
                                               QStringLiteral(",Exm_FIX_POS"),
                                               QStringLiteral(",Exm_Firmware"),
                                               QStringLiteral(",Exm_Software"),
                                               QStringLiteral(",Exm_TotalCelulas"),
                                               QStringLiteral(",Exm_AreaAnalisada"),
                                               QStringLiteral(",Exm_Densidade"),
                                               QStringLiteral(",Exm_DP"),
                                               QStringLiteral(",Exm_AreaMin"),
                                               QStringLiteral(",Exm_AreaMed"),
                                               QStringLiteral(",Exm_AreaMax"),
                                               QStringLiteral(",Exm_Hexagonais"),
                                               QStringLiteral(",Exm_CoefVar"),
                                               QStringLiteral(",Exm_TotalIMG"),
                                               QStringLiteral(",Exm_Paquimetria"),
                                               QStringLiteral(",Exm_MorphoInfo"),
                                               QStringLiteral(",Exm_MegatInfo"),
                                               QStringLiteral(",Exm_Diagnostico"),
                                               QStringLiteral(",Exm_Observacao"),
                                               QStringLiteral(") "),
                                               QStringLiteral("values ("),
                                               QStringLiteral(":medico,"),
                                               QStringLiteral(":paciente,"),
                                               QStringLiteral(":data,"),
                                               QStringLiteral(":hora,"),
                                               QStringLiteral(":olho,"),
                                               QStringLiteral(":FixSide,"),
                                               QStringLiteral(":FixPos,"),
                                               QStringLiteral(":firmware,"),
                                               QStringLiteral(":software,"),
                                               QStringLiteral(":TotalCelulas,"),
                                               QStringLiteral(":AreaAnalisada,"),
                                               QStringLiteral(":Densidade,"),
                                               QStringLiteral(":DP,"),
                                               QStringLiteral(":AreaMin,"),
                                               QStringLiteral(":AreaMed,"),
                                               QStringLiteral(":AreaMax,"),
                                               QStringLiteral(":Hexagonais,"),
                                               QStringLiteral(":CoefVar,"),
                                               QStringLiteral(":TotalIMG,"),
                                               QStringLiteral(":PaqMed,"),
                                               QStringLiteral(":MorphoInfo,"),
                                               QStringLiteral(":MegatInfo,"),
                                               QStringLiteral(":Diagnostico,"),
                                               QStringLiteral(":Observacao"),
                                               QStringLiteral(")"),
                                               QStringLiteral("returning Exm_Id")},
                                              params);
                if (!TDataModule1::Next(query)) {
                    throw TDBError(QStringLiteral("O exame inserido não retornou seu código."));
                }
                // The new id names the image folder below.
                exam.EXM_ID = query.value(0).toInt();
            } else {
                params.insert(QStringLiteral("IDExame"), exam.EXM_ID);
                const QSqlQuery update =
                    DM_.Execute({QStringLiteral("update Exame set "),
                                 QStringLiteral(" Exm_Data=:data "),
                                 QStringLiteral(",Exm_Hora=:hora "),
                                 QStringLiteral(",Exm_FIX_Side=:FixSide "),
                                 QStringLiteral(",Exm_FIX_POS=:FixPos "),
                                 QStringLiteral(",Exm_TotalCelulas=:TotalCelulas "),
                                 QStringLiteral(",Exm_AreaAnalisada=:AreaAnalisada "),
                                 QStringLiteral(",Exm_Densidade=:Densidade "),
                                 QStringLiteral(",Exm_DP=:DP "),
                                 QStringLiteral(",Exm_AreaMin=:AreaMin "),
                                 QStringLiteral(",Exm_AreaMed=:AreaMed "),
                                 QStringLiteral(",Exm_AreaMax=:AreaMax "),
                                 QStringLiteral(",Exm_Hexagonais=:Hexagonais "),
                                 QStringLiteral(",Exm_CoefVar=:CoefVar "),
                                 QStringLiteral(",Exm_TotalIMG=:TotalIMG "),
                                 QStringLiteral(",Exm_Paquimetria=:PaqMed "),
                                 QStringLiteral(",Exm_MorphoInfo=:MorphoInfo "),
                                 QStringLiteral(",Exm_MegatInfo=:MegatInfo "),
                                 QStringLiteral(",Exm_Diagnostico=:Diagnostico "),
                                 QStringLiteral(",Exm_Observacao=:Observacao "),
                                 QStringLiteral(" Where Exm_ID=:IDExame")},
                                params);
                // An exam that is no longer there is not reported as saved.
                if (update.numRowsAffected() == 0) {
                    throw TDBError(QStringLiteral("Exame %1 não encontrado; nada foi gravado.")
                                       .arg(exam.EXM_ID));
                }
            }

            // Example: with id 7 the folder is the image root followed by "/0007".
            folder = ExamImageRoot(DM_.ProgramFolder()) + u'/' + ExamFolderName(exam.EXM_ID);
            // Only a new exam moves an existing folder aside. An update writes into its own
            // folder, where TExamImageFiles keeps the old images aside until Commit. An error text
            // from the move fails the whole save.
            if (newExam) {
                QString error;
                movedAside = MoveAsideIfNotEmpty(folder, error);
                if (!error.isEmpty()) {
                    throw TDBError(error);
                }
            }
            // A folder that cannot be made shows up as the first file that cannot be written.
            QDir().mkpath(folder);
            // files is declared outside the lambda, so the catch below can still undo what was
            // written inside it.
            files.emplace(folder);
            const QString crop = files->Path(1);
            const QString processed = files->Path(2);
            const QString storedCrop = StoredImagePath(DM_.ProgramFolder(), crop);
            const QString storedProcessed = StoredImagePath(DM_.ProgramFolder(), processed);
            // Both stored paths must fit their columns. The message names the processed path,
            // which is the longer one because both lie in one folder and Process.bmp is the longer
            // file name.
            if (std::max(storedCrop.size(), storedProcessed.size()) > kMaxStoredImagePath) {
                throw TDBError(
                    QStringLiteral("O caminho das imagens \"%1\" passa de %2 caracteres.")
                        .arg(storedProcessed)
                        .arg(kMaxStoredImagePath));
            }
            // A non-empty error text from writing or installing becomes a TDBError, which ends the
            // lambda so that CommitAtOnce does not commit.
            for (const QString& error : {files->Write(frame), files->Install()}) {
                if (!error.isEmpty()) {
                    throw TDBError(error);
                }
            }
            // The columns get paths relative to the program folder, while the exam in memory keeps
            // the files' full paths.
            DM_.Execute({QStringLiteral("update exame set "),
                         QStringLiteral("Exm_IMG_CROP_ORIG=:Crop, "),
                         QStringLiteral("Exm_IMG_CROP_PROC=:Processada "),
                         QStringLiteral("Where Exm_ID=:IDExame")},
                        {{QStringLiteral("Crop"), storedCrop},
                         {QStringLiteral("Processada"), storedProcessed},
                         {QStringLiteral("IDExame"), exam.EXM_ID}});
            exam.EXM_IMG_CROP_ORIG = crop;
            exam.EXM_IMG_CROP_PROC = processed;
        });
        // The old images are removed only after the row is committed; a failure before this point
        // leaves them in place.
        files->Commit();
    } catch (const TDBError& error) {
        // Undo brings the folder back to its state before Write. A folder moved aside returns
        // under its old name after the new one is removed. Otherwise a new exam's folder is
        // removed with rmdir, which removes it only when it is empty.
        if (files) {
            files->Undo();
        }
        if (!movedAside.isEmpty()) {
            QDir(folder).removeRecursively();
            QDir().rename(movedAside, folder);
        } else if (newExam && !folder.isEmpty()) {
            // The empty folder of an id that is not kept.
            QDir().rmdir(folder);
        }
        exam = given;
        // Kind 3 has no messages of its own, so the error goes through KnownDBCause or is shown
        // cut.
        ShowDBError(3, error.Message());
        return false;
    }
    // The warning about the moved folder is shown only after the whole save succeeded, before the
    // success message.
    if (!movedAside.isEmpty()) {
        ShowMessageDlg(
            QStringLiteral("A pasta \"%1\" já continha imagens de um exame de outro banco "
                           "de dados; elas foram preservadas em \"%2\".")
                .arg(folder, movedAside),
            TMsgKind::Warning, mbOK);
    }
    ShowMessageDlg(QStringLiteral("Exame Salvo com Sucesso!"), TMsgKind::Information, mbOK);
    return true;
}

int TBDEndomira::ListExams(int patientId, int doctorId, const QString& dateFrom,
                           const QString& dateTo, const QString& sortColumn) {
    const QString column =
        sortColumn.isEmpty() ? QString() : SortColumnOrThrow(ExamSummaryColumns(), sortColumn);
    QStringList lines{QStringLiteral("select * from EXAME_RESUMO ")};
    // The patient is always a condition; a doctorId of 0 lists that patient's exams by every
    // doctor.
    QVariantMap params{{QStringLiteral("paciente"), patientId}};
    if (doctorId != 0) {
        lines << QStringLiteral("where ") << QStringLiteral("(EXM_PACIENTE=:paciente and ")
              << QStringLiteral(" EXM_MEDICO=:medico) ");
        params.insert(QStringLiteral("medico"), doctorId);
    } else {
        lines << QStringLiteral("where ") << QStringLiteral("(EXM_PACIENTE=:paciente) ");
    }
    const std::optional<QDate> from = DateIfValid(dateFrom);
    const std::optional<QDate> to = DateIfValid(dateTo);
    // The range applies only when both ends are valid dates.
    if (from && to) {
        lines << QStringLiteral(" and (EXM_DATA between :DataInicial and :DataFinal) ");
        params.insert(QStringLiteral("DataInicial"), *from);
        params.insert(QStringLiteral("DataFinal"), *to);
    }
    // Every call with a column reverses SortDirection_, which ListPatients also uses, so two calls
    // with the same column give opposite orders. Without a column the newest exam comes first.
    if (!column.isEmpty()) {
        FlipSortDirection();
        lines << QStringLiteral("Order by ") + column + u' ' + SortDirection_;
    } else {
        lines << QStringLiteral("Order by EXM_Data desc, EXM_Hora desc");
    }
    return DM_.OpenList(TList::Exams, lines, params);
}

} // namespace endomira
