/*
 * Reads migration SQL, records what it declares in a Schema and, when given a list, appends the
 * SQLite statements that make the same change. DdlParser::apply blanks the hosted-only sections,
 * Tokenizer cuts the text into statements, and a StatementParser per statement picks a method by
 * its leading words. Order matters: references, views, indexes and triggers look up tables that
 * earlier statements put in the same Schema. What is not understood throws DdlError with file and
 * line; the Schema and list then keep what earlier statements added, so a caller should drop both.
 */
#include "platform/embedded/ddl_parser.h"

#include "platform/embedded/value_codec.h"

#include <QList>
#include <QSet>
#include <algorithm>

namespace veltaro::embedded {

namespace {

// Compared with lines that were trimmed and lower-cased, so both markers must stay in lower case
// here.
const QString kHostedBegin = "-- hosted-only: begin";
const QString kHostedEnd = "-- hosted-only: end";
// What the hosted function refuse_second_live_site_name raises too (migration 0240).
const QByteArray duplicateSiteNameMessage = "같은 이름의 현장이 이미 있습니다";

// A default-constructed token is the end marker; Tokenizer::next and StatementParser::peek both
// rely on that.
struct Token {
    enum class Kind { Word, Quoted, String, Number, Symbol, End };
    Kind kind = Kind::End;
    QString text; // words lower-cased; quoted identifiers and strings unescaped
    int line = 0;
};

// Cuts SQL into tokens in a single forward pass. It keeps a reference to the text, which must
// outlive it, and statements() uses up the position, so an object serves one call.
class Tokenizer {
public:
    Tokenizer(const QString& sql, const QString& fileName) : sql_(sql), file_(fileName) {}

    // Splits at ';' tokens rather than at characters, so a semicolon inside a string, a quoted
    // name or a comment ends nothing. Empty statements are dropped, and the last one needs no
    // semicolon.
    QList<QList<Token>> statements()
    {
        QList<QList<Token>> out;
        QList<Token> current;
        for (Token t = next(); t.kind != Token::Kind::End; t = next()) {
            if (t.kind == Token::Kind::Symbol && t.text == ";") {
                if (!current.isEmpty())
                    out.append(current);
                current.clear();
            } else {
                current.append(t);
            }
        }
        if (!current.isEmpty())
            out.append(current);
        return out;
    }

private:
    [[noreturn]] void fail(const QString& what)
    {
        throw DdlError(QString("%1:%2: %3").arg(file_).arg(line_).arg(what).toStdString());
    }

    // Past the end this gives a null character, which lets the two-character tests look ahead
    // without a bounds check.
    QChar at(int i) const { return i < sql_.size() ? sql_.at(i) : QChar(); }

    void skipSpaceAndComments()
    {
        while (pos_ < sql_.size()) {
            const QChar c = sql_.at(pos_);
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c.isSpace()) {
                ++pos_;
            } else if (c == '-' && at(pos_ + 1) == '-') {
                // Stops before the newline, so the branch above counts it.
                while (pos_ < sql_.size() && sql_.at(pos_) != '\n')
                    ++pos_;
            } else if (c == '/' && at(pos_ + 1) == '*') {
                const int end = sql_.indexOf("*/", pos_ + 2);
                if (end < 0)
                    fail("unterminated comment");
                // The comment is jumped over in one step, so its newlines are counted here or
                // later errors would name too small a line.
                line_ += sql_.mid(pos_, end - pos_).count('\n');
                pos_ = end + 2;
            } else {
                return;
            }
        }
    }

    // Reads a string or a quoted name from its opening quote and undoubles the quotes inside:
    // 'it''s' gives it's. A backslash has no special meaning. Newlines are part of the text but
    // still counted.
    QString readQuoted(QChar quote)
    {
        QString text;
        ++pos_;
        while (true) {
            if (pos_ >= sql_.size())
                fail("unterminated quoted text");
            const QChar c = sql_.at(pos_++);
            if (c == '\n')
                ++line_;
            if (c == quote) {
                // A quote directly after a quote stands for one quote character; a quote followed
                // by something else ends the text.
                if (at(pos_) == quote) {
                    text += quote;
                    ++pos_;
                    continue;
                }
                return text;
            }
            text += c;
        }
    }

    Token next()
    {
        skipSpaceAndComments();
        Token t;
        t.line = line_;
        if (pos_ >= sql_.size())
            return t;
        const QChar c = sql_.at(pos_);
        if (c == '\'') {
            t.kind = Token::Kind::String;
            t.text = readQuoted('\'');
        } else if (c == '"') {
            // Case is kept, and the kind differs from Word, so a quoted name never matches a
            // keyword: "unique" in double quotes can name a column.
            t.kind = Token::Kind::Quoted;
            t.text = readQuoted('"');
        } else if (c == '$') {
            // Function bodies are the usual place for dollar quotes, and their semicolons would be
            // cut into statements here, so the text is refused outright.
            fail("dollar-quoted bodies belong in a hosted-only section");
        } else if (c.isLetter() || c == '_') {
            t.kind = Token::Kind::Word;
            const int start = pos_;
            while (pos_ < sql_.size() && (sql_.at(pos_).isLetterOrNumber() || sql_.at(pos_) == '_'))
                ++pos_;
            // Lower-casing makes keywords and unquoted names case-insensitive, as in PostgreSQL.
            // Words passed to isWord, accept and expect must therefore be written in lower case.
            t.text = sql_.mid(start, pos_ - start).toLower();
        } else if (c.isDigit()) {
            t.kind = Token::Kind::Number;
            const int start = pos_;
            // Digits and dots only. A minus sign arrives as a symbol of its own, which
            // defaultValue puts back in front.
            while (pos_ < sql_.size() && (sql_.at(pos_).isDigit() || sql_.at(pos_) == '.'))
                ++pos_;
            t.text = sql_.mid(start, pos_ - start);
        } else if (c == ':' && at(pos_ + 1) == ':') {
            // The cast operator is the one symbol of two characters; other punctuation comes out
            // one character at a time.
            t.kind = Token::Kind::Symbol;
            t.text = "::";
            pos_ += 2;
        } else {
            t.kind = Token::Kind::Symbol;
            t.text = c;
            ++pos_;
        }
        return t;
    }

    const QString& sql_;
    QString file_;
    int pos_ = 0;
    int line_ = 1;
};

// Parses one statement and applies it. i_ is the next token: peek and the is... tests look without
// moving, the accept... methods move on when they match, and the expect... ones throw when they do
// not. Methods write to the Schema whether or not there is a DDL list.
class StatementParser {
public:
    StatementParser(const QList<Token>& tokens, const QString& file, Schema& schema, QByteArrayList* ddl)
        : t_(tokens), file_(file), schema_(schema), ddl_(ddl)
    {
    }

    // Dispatches on the leading words. A branch that recognises its statement returns; running out
    // of a branch reaches the failure at the end, so an unknown statement is refused and never
    // skipped.
    void run()
    {
        if (accept("create")) {
            if (accept("or")) {
                expect("replace");
                if (accept("trigger"))
                    return createTrigger();
                expect("view");
                return createView();
            }
            if (accept("view"))
                return createView();
            if (accept("extension"))
                return createExtension();
            if (accept("table"))
                return createTable();
            // Remembered here because createIndex starts after the word "index". "create unique"
            // followed by anything else fails below.
            const bool unique = accept("unique");
            if (accept("index"))
                return createIndex(unique);
        } else if (accept("alter")) {
            return alterTable();
        } else if (accept("drop")) {
            expect("index");
            return dropIndex();
        } else if (accept("insert")) {
            expect("into");
            const QString target = identifier();
            // Inserts are declarations here, never rows of an ordinary table, so a target without
            // a schema name is refused at once.
            if (!acceptSymbol("."))
                fail("only inserts into storage.buckets and the access declarations are supported");
            const QString table = identifier();
            if (target == "storage" && table == "buckets")
                return insertBuckets();
            if (target == "access" && table == "rules")
                return insertRules();
            if (target == "access" && table == "site_links")
                return insertSiteLinks();
            if (target == "access" && table == "json_limits")
                return insertJsonLimits();
            if (target == "access" && table == "text_limits")
                return insertTextLimits();
            if (target == "access" && table == "column_text_limits")
                return insertColumnTextLimits();
            if (target == "access" && table == "unbounded_text")
                return insertUnboundedText();
            fail("only inserts into storage.buckets and the access declarations are supported");
        }
        fail("statement not supported by the embedded project");
    }

private:
    // Reports the token at i_, or the line of the last token when the statement ended early.
    // Callers that have already moved past the faulty word step back first, as columnType does.
    // The last two texts go in together, so a '%' sequence in a message is not replaced.
    [[noreturn]] void fail(const QString& what) const
    {
        const int line = i_ < t_.size() ? t_[i_].line : (t_.isEmpty() ? 0 : t_.last().line);
        const QString near = i_ < t_.size() ? t_[i_].text : QString("end of statement");
        throw DdlError(QString("%1:%2: %3 (near \"%4\")").arg(file_).arg(line).arg(what, near).toStdString());
    }

    // Beyond the last token it returns a shared end marker, so tests and look-ahead need no bounds
    // check.
    const Token& peek(int ahead = 0) const
    {
        static const Token end;
        return i_ + ahead < t_.size() ? t_[i_ + ahead] : end;
    }
    bool isWord(const QString& w, int ahead = 0) const
    {
        return peek(ahead).kind == Token::Kind::Word && peek(ahead).text == w;
    }
    bool isSymbol(const QString& s) const { return peek().kind == Token::Kind::Symbol && peek().text == s; }
    bool accept(const QString& w)
    {
        if (!isWord(w))
            return false;
        ++i_;
        return true;
    }
    bool acceptSymbol(const QString& s)
    {
        if (!isSymbol(s))
            return false;
        ++i_;
        return true;
    }
    void expect(const QString& w)
    {
        if (!accept(w))
            fail("expected \"" + w + "\"");
    }
    void expectSymbol(const QString& s)
    {
        if (!acceptSymbol(s))
            fail("expected \"" + s + "\"");
    }
    void expectEnd() const
    {
        if (i_ < t_.size())
            fail("unexpected text");
    }

    // Accepts any unquoted word, keywords included. Where a keyword and a name can both stand, the
    // keyword has to be tested first, as createTable does for constraints.
    QString identifier()
    {
        const Token& t = peek();
        if (t.kind != Token::Kind::Word && t.kind != Token::Kind::Quoted)
            fail("expected a name");
        ++i_;
        return t.text;
    }

    // [public.]name; other schemas belong to the hosted service.
    QString tableName()
    {
        QString name = identifier();
        if (acceptSymbol(".")) {
            if (name != "public")
                fail("only tables of schema public can be declared");
            name = identifier();
        }
        // Tested after the schema prefix is gone, so "public._x" is refused as "_x" is.
        if (name.startsWith('_'))
            fail("table names starting with \"_\" are reserved");
        return name;
    }

    // Needs at least one name: "()" fails in identifier().
    QStringList identifierList()
    {
        QStringList names;
        expectSymbol("(");
        do {
            names << identifier();
        } while (acceptSymbol(","));
        expectSymbol(")");
        return names;
    }

    // Reads the words and changes nothing: a table or column that is already declared is still an
    // error with them.
    void ifNotExists()
    {
        if (accept("if")) {
            expect("not");
            expect("exists");
        }
    }

    // create or replace trigger name before insert or update on [public.]table for each row
    //     execute function public.<function>(), for the two functions the embedded project
    // does itself (the functions are hosted-only):
    // - stamp_created_at: the table's created_at is the server's, set by the REST engine;
    // - refuse_second_live_site_name: a row may not take the trimmed name of another live
    //   row (deleted_at null). Pairs stored before the trigger stay; a new row, a rename or a
    //   restore that would make one is refused (409 23505 through the REST engine).
    void createTrigger()
    {
        const QString triggerName = identifier();
        // These words must come in exactly this order, so other timings, events or statement-level
        // triggers are refused rather than treated as this one.
        for (const char* word : {"before", "insert", "or", "update", "on"})
            expect(word);
        const QString name = tableName();
        for (const char* word : {"for", "each", "row", "execute", "function", "public"})
            expect(word);
        expectSymbol(".");
        const QString function = identifier();
        if (function != "stamp_created_at" && function != "refuse_second_live_site_name")
            fail("the trigger functions honoured are public.stamp_created_at() and "
                 "public.refuse_second_live_site_name()");
        expectSymbol("(");
        expectSymbol(")");
        expectEnd();
        Table* table = schema_.mutableTable(name);
        if (!table)
            fail("table " + name + " is not declared");
        if (function == "refuse_second_live_site_name")
            return refuseSecondLiveName(triggerName, *table);
        auto column = std::find_if(table->columns.begin(), table->columns.end(),
                                   [](const Column& c) { return c.name == "created_at"; });
        // The column is left to the server's clock only if it is a timestamptz that already
        // defaults to now(); other declarations would give the flag nothing fitting to stamp.
        if (column == table->columns.end() || column->type != ColumnType::Timestamptz
            || column->defaultValue.kind != ColumnDefault::Kind::Now)
            fail("stamp_created_at needs a column created_at timestamptz default now()");
        // The flag is the whole effect: no SQLite trigger is created for this function.
        column->stampedByServer = true;
    }

    void refuseSecondLiveName(const QString& triggerName, const Table& table)
    {
        // Checked before the test for a DDL list, so a run that only builds the schema reports a
        // missing column too.
        for (const char* column : {"id", "name", "deleted_at"})
            if (!table.column(column))
                fail(QString("refuse_second_live_site_name needs a column %1").arg(column));
        if (!ddl_)
            return;
        const QByteArray t = quoteIdent(table.name);
        // Looks for another live row with the same trimmed name. IS NOT also works when NEW.id is
        // null, where a plain inequality would yield null. A null name equals nothing, so unnamed
        // rows do not collide.
        const QByteArray taken = "EXISTS (SELECT 1 FROM " + t
                                 + " other WHERE other.deleted_at IS NULL"
                                   " AND other.id IS NOT NEW.id AND trim(other.name) = trim(NEW.name))";
        const QByteArray refuse = "BEGIN SELECT RAISE(ABORT, '" + duplicateSiteNameMessage + "'); END";
        // A SQLite trigger serves a single event, so the declared one becomes two, told apart by
        // their suffix.
        const QByteArray onInsert = quoteIdent(triggerName + "_insert");
        const QByteArray onUpdate = quoteIdent(triggerName + "_update");
        // Dropping first is what makes "create or replace" work, since SQLite has no such form for
        // triggers.
        ddl_->append("DROP TRIGGER IF EXISTS " + onInsert);
        ddl_->append("CREATE TRIGGER " + onInsert + " BEFORE INSERT ON " + t + " WHEN NEW.deleted_at IS NULL AND "
                     + taken + " " + refuse);
        ddl_->append("DROP TRIGGER IF EXISTS " + onUpdate);
        // Fires for a restore or a real rename only: the row must be live afterwards and have been
        // deleted, or trimmed to another name, before. Changing ' Yard ' to 'Yard', or another
        // column of an already duplicated row, passes.
        ddl_->append("CREATE TRIGGER " + onUpdate + " BEFORE UPDATE ON " + t
                     + " WHEN NEW.deleted_at IS NULL AND (OLD.deleted_at IS NOT NULL"
                       " OR trim(OLD.name) IS NOT trim(NEW.name)) AND "
                     + taken + " " + refuse);
    }

    // The extension leaves no trace in the schema or the DDL; its uuid function is understood
    // directly in defaultValue.
    void createExtension()
    {
        ifNotExists();
        const QString name = identifier();
        if (name != "pgcrypto")
            fail("only extension pgcrypto is supported");
        while (i_ < t_.size())
            ++i_; // "with schema extensions" and the like
    }

    // Reads a type and maps it to the few the embedded project knows, with several spellings for
    // one type. Lengths and precisions are read and dropped, so varchar(40) is plain Text and
    // numeric(10, 2) plain Numeric.
    ColumnType columnType()
    {
        const QString word = identifier();
        // The comma operator skips the arguments first and then yields the type.
        if (word == "text" || word == "varchar")
            return skipTypeArgs(), ColumnType::Text;
        // "character" without "varying" matches nothing further down and is refused.
        if (word == "character" && accept("varying"))
            return skipTypeArgs(), ColumnType::Text;
        if (word == "uuid")
            return ColumnType::Uuid;
        if (word == "integer" || word == "int" || word == "int4" || word == "smallint")
            return ColumnType::Integer;
        if (word == "bigint" || word == "int8")
            return ColumnType::BigInt;
        if (word == "numeric" || word == "decimal" || word == "real" || word == "float8")
            return skipTypeArgs(), ColumnType::Numeric;
        if (word == "double") {
            expect("precision");
            return ColumnType::Numeric;
        }
        if (word == "boolean" || word == "bool")
            return ColumnType::Boolean;
        if (word == "date")
            return ColumnType::Date;
        if (word == "timestamptz")
            return ColumnType::Timestamptz;
        if (word == "timestamp") {
            if (!isWord("with"))
                fail("timestamp without time zone is not supported (use timestamptz)");
            expect("with");
            expect("time");
            expect("zone");
            return ColumnType::Timestamptz;
        }
        if (word == "jsonb")
            return ColumnType::Jsonb;
        // Steps back so that the message names the type word and not the one behind it.
        --i_;
        fail("column type not supported");
    }

    void skipTypeArgs()
    {
        if (!acceptSymbol("("))
            return;
        while (i_ < t_.size() && !isSymbol(")"))
            ++i_;
        expectSymbol(")");
    }

    // Reads the value behind "default". Function forms are tried first, because their names are
    // words like any other, then null and plain literals. The column's type must be set
    // beforehand: the literal is converted to it.
    ColumnDefault defaultValue(const Column& column)
    {
        ColumnDefault value;
        if (accept("gen_random_uuid") || accept("uuid_generate_v4")) {
            expectSymbol("(");
            expectSymbol(")");
            value.kind = ColumnDefault::Kind::RandomUuid;
            return value;
        }
        // Looks three tokens ahead before consuming any, so another name starting with auth
        // reaches the literal branch and its error.
        if (isWord("auth") && peek(1).text == "." && isWord("uid", 2)) {
            i_ += 3;
            expectSymbol("(");
            expectSymbol(")");
            value.kind = ColumnDefault::Kind::CurrentUser;
            return value;
        }
        if (accept("now")) {
            expectSymbol("(");
            expectSymbol(")");
            value.kind = ColumnDefault::Kind::Now;
            return value;
        }
        if (accept("current_timestamp") || accept("current_date")) {
            value.kind = ColumnDefault::Kind::Now;
            return value;
        }
        value.kind = ColumnDefault::Kind::Literal;
        // An explicit null is a literal with an invalid QVariant. It differs from Kind::None, so
        // sqliteColumn writes DEFAULT NULL for it and nothing for a column without a default.
        if (accept("null"))
            return value;
        QString text;
        const bool negative = acceptSymbol("-");
        const Token& t = peek();
        if (t.kind == Token::Kind::String || t.kind == Token::Kind::Number
            || (t.kind == Token::Kind::Word && (t.text == "true" || t.text == "false"))) {
            // Joins the sign and the digits, which were separate tokens: - and 1.5 become "-1.5".
            text = (negative ? "-" : "") + t.text;
            ++i_;
        } else {
            fail("default not supported (use a literal, now(), gen_random_uuid() or auth.uid())");
        }
        // The cast's result is dropped: for '{}'::jsonb the column's own type decides the
        // conversion.
        if (acceptSymbol("::"))
            columnType(); // the cast's type must be one we know
        try {
            value.literal = ValueCodec::fromText(column, text);
        } catch (const std::exception& error) {
            // Turns the codec's error into a DdlError, which adds file and line.
            fail(QString("default does not fit the column: ") + error.what());
        }
        return value;
    }

    // Reads a reference from the table name on, for column and table constraints alike. The caller
    // sets the key's name, as the two build it differently.
    ForeignKey references(const QStringList& columns)
    {
        ForeignKey fk;
        fk.columns = columns;
        fk.refTable = tableName();
        if (isSymbol("("))
            fk.refColumns = identifierList();
        while (accept("on")) {
            if (!accept("delete") && !accept("update"))
                fail("expected delete or update");
            // accept() has just moved past the word, so it is the previous token; the action words
            // below are fetched the same way.
            const bool onDelete = t_[i_ - 1].text == "delete";
            QString action;
            if (accept("cascade") || accept("restrict")) {
                action = t_[i_ - 1].text;
            } else if (accept("set")) {
                if (!accept("null") && !accept("default"))
                    fail("expected null or default");
                action = "set " + t_[i_ - 1].text;
            } else if (accept("no")) {
                expect("action");
                action = "no action";
            }
            if (!action.isEmpty()) {
                // An "on update" action is read but not kept; the schema and the SQLite clause
                // carry the delete action.
                if (onDelete)
                    fk.onDelete = action;
                continue;
            }
            fail("unsupported referential action");
        }
        // createTable adds its table after reading all of it, so a table cannot reference itself
        // from inside its own declaration.
        const Table* target = schema_.table(fk.refTable);
        if (!target)
            fail("referenced table " + fk.refTable + " is not declared before");
        // Without a column list a reference means the target's primary key, as in PostgreSQL.
        if (fk.refColumns.isEmpty())
            fk.refColumns = target->primaryKey;
        // The column counts must agree and the target columns must form a key, since a foreign key
        // in SQLite needs a unique parent key to look up.
        if (fk.refColumns.size() != fk.columns.size() || !target->hasConflictTarget(fk.refColumns))
            fail("a reference must name a primary or unique key of " + fk.refTable);
        return fk;
    }

    // Reads constraints in any order until a comma, a closing parenthesis or the end of the
    // statement; the end is the case of "add column", which has no parentheses.
    void columnConstraints(Table& table, Column& column)
    {
        while (i_ < t_.size() && !isSymbol(",") && !isSymbol(")")) {
            QString constraintName;
            // The name is kept for a reference only; other constraints accept it and drop it.
            if (accept("constraint"))
                constraintName = identifier();
            if (accept("not")) {
                expect("null");
                column.notNull = true;
            } else if (accept("null")) {
                column.notNull = false;
            } else if (accept("default")) {
                column.defaultValue = defaultValue(column);
            } else if (accept("primary")) {
                expect("key");
                if (!table.primaryKey.isEmpty())
                    fail("a second primary key");
                table.primaryKey = {column.name};
                // A primary key column takes no null, even when the declaration does not say so.
                column.notNull = true;
            } else if (accept("unique")) {
                table.uniqueKeys.append({column.name});
            } else if (accept("references")) {
                ForeignKey fk = references({column.name});
                // The fallback follows PostgreSQL's naming: site_id of reports gives
                // reports_site_id_fkey.
                fk.name = constraintName.isEmpty() ? table.name + "_" + column.name + "_fkey" : constraintName;
                table.foreignKeys.append(fk);
            } else {
                fail("column constraint not supported");
            }
        }
    }

    // Reads a constraint that stands as an item of its own, for createTable and
    // addTableConstraint. Column names are not checked here, because the columns may follow later
    // in the list; checkColumnsExist does that afterwards.
    void tableConstraint(Table& table)
    {
        QString constraintName;
        if (accept("constraint"))
            constraintName = identifier();
        if (accept("primary")) {
            expect("key");
            if (!table.primaryKey.isEmpty())
                fail("a second primary key");
            table.primaryKey = identifierList();
        } else if (accept("unique")) {
            table.uniqueKeys.append(identifierList());
        } else if (accept("foreign")) {
            expect("key");
            const QStringList columns = identifierList();
            expect("references");
            ForeignKey fk = references(columns);
            fk.name = constraintName.isEmpty() ? table.name + "_" + columns.join('_') + "_fkey" : constraintName;
            table.foreignKeys.append(fk);
        } else {
            fail("table constraint not supported");
        }
    }

    // Covers this table's side of its unique, primary and foreign keys. The referenced side was
    // checked in references().
    void checkColumnsExist(const Table& table)
    {
        QList<QStringList> keys = table.uniqueKeys;
        keys.append(table.primaryKey);
        for (const auto& fk : table.foreignKeys)
            keys.append(fk.columns);
        for (const auto& key : keys) {
            for (const auto& name : key) {
                if (!table.column(name))
                    fail("constraint names unknown column " + name);
            }
        }
    }

    // Reads one column and appends it to the table. Returns a copy, so changing the result does
    // not change the table.
    Column columnDefinition(Table& table)
    {
        Column column;
        column.name = identifier();
        if (column.name.startsWith('_'))
            fail("column names starting with \"_\" are reserved");
        if (table.column(column.name))
            fail("column " + column.name + " declared twice");
        column.type = columnType();
        if (isSymbol("["))
            fail("array columns are not supported (use jsonb)");
        // Appended before its constraints are read, so these write into the stored column. The
        // reference stays valid because columnConstraints adds keys to the table but no columns.
        table.columns.append(column);
        columnConstraints(table, table.columns.last());
        return table.columns.last();
    }

    void createTable()
    {
        ifNotExists();
        Table table;
        table.name = tableName();
        if (schema_.table(table.name))
            fail("table " + table.name + " declared twice");
        expectSymbol("(");
        do {
            // Unquoted, these words start a constraint; a column of such a name has to be quoted.
            if (isWord("constraint") || isWord("primary") || isWord("unique") || isWord("foreign"))
                tableConstraint(table);
            else if (isWord("check"))
                fail("check constraints are not supported");
            else
                columnDefinition(table);
        } while (acceptSymbol(","));
        expectSymbol(")");
        expectEnd();
        if (table.primaryKey.isEmpty())
            fail("table " + table.name + " needs a primary key");
        checkColumnsExist(table);
        // The table enters the schema only after every check, so a refused declaration leaves the
        // schema as it was.
        schema_.addTable(table);
        if (ddl_)
            ddl_->append(sqliteCreateTable(table));
        // Unique keys are not in the CREATE TABLE text. Their indexes come after it in the list,
        // because the table must exist by then.
        for (const auto& key : table.uniqueKeys)
            addSqliteUniqueIndex(table.name, key);
    }

    // Handles a new default, a new constraint and a new column. The table is changed in place
    // inside the schema, and the checks after columnDefinition run when the column is already in
    // it.
    void alterTable()
    {
        expect("table");
        const QString name = tableName();
        Table* table = schema_.mutableTable(name);
        if (!table)
            fail("table " + name + " is not declared");
        if (accept("alter"))
            return alterColumnDefault(*table);
        expect("add");
        if (isWord("constraint") || isWord("unique") || isWord("foreign") || isWord("primary"))
            return addTableConstraint(*table);
        expect("column");
        ifNotExists();
        // Comparing the count afterwards shows whether the new column brought a reference, whose
        // key is then the last one.
        const qsizetype keysBefore = table->foreignKeys.size();
        const Column column = columnDefinition(*table);
        expectEnd();
        // Rows already stored need some value in a NOT NULL column, and SQLite refuses to add one
        // without a default.
        if (column.notNull && column.defaultValue.kind == ColumnDefault::Kind::None)
            fail("a column added later needs a default when it is not null");
        QByteArray definition = sqliteColumn(column);
        if (table->foreignKeys.size() > keysBefore) {
            // With foreign keys enforced, SQLite refuses an added column that has both a reference
            // and a default other than null.
            if (column.defaultValue.kind != ColumnDefault::Kind::None)
                fail("a column added later with a reference cannot have a default");
            definition += " " + sqliteReference(table->foreignKeys.last());
        }
        if (ddl_) {
            ddl_->append("ALTER TABLE " + quoteIdent(name) + " ADD COLUMN " + definition);
            // ADD COLUMN cannot carry UNIQUE in SQLite, so the key becomes an index. Keys of
            // exactly the new column are picked; the others have theirs from earlier.
            for (const auto& key : table->uniqueKeys) {
                if (key == QStringList{column.name})
                    addSqliteUniqueIndex(name, key);
            }
        }
    }

    // alter [column] name set default value: only the declared default changes, which the
    // embedded engine fills in at insert; rows stored before keep their values.
    void alterColumnDefault(Table& table)
    {
        // The word is optional, so the result does not matter.
        accept("column");
        const QString name = identifier();
        auto column =
            std::find_if(table.columns.begin(), table.columns.end(), [&](const Column& c) { return c.name == name; });
        if (column == table.columns.end())
            fail("column " + name + " is not declared");
        expect("set");
        expect("default");
        column->defaultValue = defaultValue(*column);
        expectEnd();
    }

    // SQLite cannot add keys to a table that exists, so only unique keys (an index) are honoured.
    void addTableConstraint(Table& table)
    {
        // tableConstraint does not say what it added, so the state before it is kept and compared
        // with the state after it.
        const QStringList primaryBefore = table.primaryKey;
        const qsizetype foreignBefore = table.foreignKeys.size();
        const qsizetype uniqueBefore = table.uniqueKeys.size();
        tableConstraint(table);
        expectEnd();
        if (table.primaryKey != primaryBefore)
            fail("a primary key cannot be added to an existing table");
        if (table.foreignKeys.size() != foreignBefore)
            fail(
                "a foreign key cannot be added to an existing table; add it with its column (add column ... references ...)");
        checkColumnsExist(table);
        // Starts at the old count, so only the key just read gets an index.
        for (qsizetype i = uniqueBefore; i < table.uniqueKeys.size(); ++i)
            addSqliteUniqueIndex(table.name, table.uniqueKeys[i]);
    }

    // Quotes a text for SQLite by doubling its apostrophes: it's becomes 'it''s'. Literals go into
    // the DDL text itself, because a view cannot hold bound parameters.
    static QByteArray sqlString(const QString& text)
    {
        QString doubled = text;
        doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
        return "'" + doubled.toUtf8() + "'";
    }

    // A literal of a view's select: a string, a number or null.
    QByteArray viewLiteral()
    {
        const Token& t = peek();
        if (t.kind == Token::Kind::String) {
            ++i_;
            return sqlString(t.text);
        }
        if (t.kind == Token::Kind::Number) {
            ++i_;
            // Can go in unquoted, since the tokenizer let only digits and dots into a number.
            return t.text.toUtf8();
        }
        if (accept("null"))
            return "NULL";
        fail("expected a text, a number or null");
    }

    // Reads a column of the base table, hands back its declaration through `column` and notes its
    // name once in viewReads_. The prefix b is the alias createView gives the base table, so the
    // two must change together.
    QByteArray viewColumn(const Table& base, const Column** column)
    {
        const QString name = identifier();
        *column = base.column(name);
        if (!*column)
            fail("view names unknown column " + name);
        if (!viewReads_.contains(name))
            viewReads_ << name;
        return "b." + quoteIdent(name);
    }

    // One select item: a column, a literal, or case (simple or searched) over columns and
    // literals. `source` is the base column a plain column item copies, for its type.
    QByteArray viewExpression(const Table& base, const Column** source)
    {
        *source = nullptr;
        if (!accept("case")) {
            const Token& t = peek();
            if (t.kind == Token::Kind::String || t.kind == Token::Kind::Number || isWord("null"))
                return viewLiteral();
            return viewColumn(base, source);
        }
        // Columns used inside a case decide nothing about the result's type, so *source stays null
        // and createView treats the item as computed.
        const Column* ignored = nullptr;
        QByteArray sql = "CASE";
        // A "when" right after "case" means the searched form, with a comparison in each branch;
        // otherwise the column to compare stands once, in front.
        const bool searched = isWord("when");
        if (!searched)
            sql += " " + viewColumn(base, &ignored);
        if (!isWord("when"))
            fail("expected \"when\"");
        while (accept("when")) {
            sql += " WHEN ";
            // The one condition understood is column = literal. In the simple form the literal
            // alone follows "when".
            if (searched) {
                sql += viewColumn(base, &ignored);
                expectSymbol("=");
                sql += " = ";
            }
            sql += viewLiteral();
            expect("then");
            sql += " THEN " + viewLiteral();
        }
        if (accept("else"))
            sql += " ELSE " + viewLiteral();
        expect("end");
        return sql + " END";
    }

    // create [or replace] view [public.]name [with (options)] as select items from [public.]table
    // The view is read only; its rows are those of the one table it selects from.
    void createView()
    {
        const QString name = tableName();
        if (schema_.table(name))
            fail("a table named " + name + " is already declared");
        if (accept("with")) {
            expectSymbol("(");
            while (i_ < t_.size() && !isSymbol(")"))
                ++i_; // security_invoker and the like concern the hosted database only
            expectSymbol(")");
        }
        expect("as");
        expect("select");
        // The items name columns of a table that comes only after them. So the scan runs ahead to
        // "from", reads the base table, and then returns to this position to parse the items.
        const int itemsAt = i_;
        // Stops at the first unquoted "from", so a column of that name has to be quoted.
        while (i_ < t_.size() && !isWord("from"))
            ++i_;
        expect("from");
        const QString baseName = tableName();
        expectEnd();
        const Table* base = schema_.table(baseName);
        if (!base)
            fail("table " + baseName + " is not declared");
        const int end = i_;
        i_ = itemsAt;

        Table view;
        view.name = name;
        view.viewOf = baseName;
        viewReads_.clear();
        // A SQLite view has no rowid of its own, so the base row's is passed on as the first item,
        // under kViewRowid. It is not added to view.columns.
        QByteArrayList items{"b.rowid AS " + quoteIdent(kViewRowid)};
        do {
            const Column* source = nullptr;
            const QByteArray expression = viewExpression(*base, &source);
            QString alias;
            // A plain column keeps its own name when none is given; a literal or a case has none
            // to fall back on.
            if (accept("as"))
                alias = identifier();
            else if (source)
                alias = source->name;
            else
                fail("a computed column needs a name (as ...)");
            if (view.column(alias))
                fail("column " + alias + " is named twice");
            Column column;
            column.name = alias;
            // Computed items count as Text, numeric literals included; a plain column keeps the
            // type of its source.
            column.type = source ? source->type : ColumnType::Text;
            view.columns.append(column);
            items << expression + " AS " + quoteIdent(alias);
        } while (acceptSymbol(","));
        // The items must end exactly at "from"; a forgotten comma, as in "a b from t", leaves a
        // word over and is caught here.
        if (!isWord("from"))
            fail("expected \"from\"");
        i_ = end;
        view.viewReads = viewReads_;
        schema_.setView(view);
        if (ddl_) {
            // Covers "or replace" and the plain form alike, because SQLite has no CREATE OR
            // REPLACE VIEW.
            ddl_->append("DROP VIEW IF EXISTS " + quoteIdent(name));
            ddl_->append("CREATE VIEW " + quoteIdent(name) + " AS SELECT " + items.join(", ") + " FROM "
                         + quoteIdent(baseName) + " b");
        }
    }

    // Adds an index over plain columns. An expression fails in identifierList and a "where" part
    // in expectEnd, so no index is created with less than it declares.
    void createIndex(bool unique)
    {
        ifNotExists();
        const QString indexName = identifier();
        expect("on");
        const QString name = tableName();
        Table* table = schema_.mutableTable(name);
        if (!table)
            fail("table " + name + " is not declared");
        // The index method is read and dropped; the SQLite statement names none.
        if (accept("using"))
            identifier();
        const QStringList columns = identifierList();
        expectEnd();
        for (const auto& c : columns) {
            if (!table->column(c))
                fail("index names unknown column " + c);
        }
        // A unique index counts as a unique key of the table, just as a unique constraint does.
        if (unique)
            table->uniqueKeys.append(columns);
        if (ddl_) {
            QByteArrayList quoted;
            for (const auto& c : columns)
                quoted << quoteIdent(c);
            ddl_->append(QByteArray(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + "IF NOT EXISTS "
                         + quoteIdent(indexName) + " ON " + quoteIdent(name) + " (" + quoted.join(", ") + ")");
        }
    }

    // drop index [if exists] [public.]name: an index a later one replaces. Only plain indexes
    // are dropped; a unique one is part of its table's declaration.
    void dropIndex()
    {
        if (accept("if"))
            expect("exists");
        QString name = identifier();
        if (acceptSymbol(".")) {
            if (name != "public")
                fail("only indexes of schema public can be dropped");
            name = identifier();
        }
        expectEnd();
        // Written with IF EXISTS whether or not the migration says so. The schema does not change,
        // because createIndex records no plain index in it.
        if (ddl_)
            ddl_->append("DROP INDEX IF EXISTS " + quoteIdent(name));
    }

    // Rows of literal values: ('a', 'b', true), (...); words (true, false) and strings.
    QList<QPair<int, QStringList>> literalRows(qsizetype width)
    {
        // Each row keeps the line it starts on, so that a declaration can be traced to its place
        // in a long insert.
        QList<QPair<int, QStringList>> rows;
        do {
            const int line = peek().line;
            expectSymbol("(");
            QStringList values;
            do {
                const Token& t = peek();
                // A bare number is not accepted, which is why the limits are written as strings
                // such as '10000'.
                if (t.kind != Token::Kind::String && t.kind != Token::Kind::Word)
                    fail("values must be literals");
                values << t.text;
                ++i_;
            } while (acceptSymbol(","));
            expectSymbol(")");
            if (values.size() != width)
                fail("value count does not match the column list");
            rows.append({line, values});
        } while (acceptSymbol(","));
        if (accept("on")) {
            while (i_ < t_.size())
                ++i_; // on conflict ...: a later row for the same key replaces the earlier one
        }
        expectEnd();
        return rows;
    }

    // insert into access.rules (target, rule) values ('table', 'site'), ...
    void insertRules()
    {
        // Both column orders work because the values are looked up by index; other or extra
        // columns are refused.
        const QStringList columns = identifierList();
        const qsizetype targetIndex = columns.indexOf("target");
        const qsizetype ruleIndex = columns.indexOf("rule");
        if (targetIndex < 0 || ruleIndex < 0 || columns.size() != 2)
            fail("access rules are (target, rule)");
        expect("values");
        for (const auto& [line, values] : literalRows(columns.size())) {
            if (values[targetIndex].isEmpty() || values[ruleIndex].trimmed().isEmpty())
                fail("an access rule needs a target and a rule");
            // The rule's text is stored unparsed, together with file and line, so that a later
            // check can still say where it came from.
            schema_.declareRule(
                DeclaredRule{values[targetIndex], values[ruleIndex], QString("%1:%2").arg(file_).arg(line)});
        }
    }

    // insert into access.site_links (source, link, target[, missing_ok]) values ('table', 'column', 'table'[, true])
    void insertSiteLinks()
    {
        // The column order is fixed here, because the values below are read by position.
        const QStringList columns = identifierList();
        if (columns != QStringList{"source", "link", "target"}
            && columns != QStringList{"source", "link", "target", "missing_ok"})
            fail("site links are (source, link, target[, missing_ok])");
        expect("values");
        for (const auto& [line, values] : literalRows(columns.size())) {
            SiteLink link{values[0], values[1], values[2], QString("%1:%2").arg(file_).arg(line)};
            if (columns.size() == 4) {
                if (values[3] != "true" && values[3] != "false")
                    fail("missing_ok is true or false");
                // The strings were compared above, so anything but the two words has been refused
                // and does not count as false.
                link.missingOk = values[3] == "true";
            }
            try {
                schema_.declareSiteLink(link);
            } catch (const std::runtime_error& error) {
                fail(QString::fromUtf8(error.what()));
            }
            // Must follow declareSiteLink: keepLinkOnDelete looks up both tables and dereferences
            // them without a test.
            keepLinkOnDelete(link);
        }
    }

    // A row a link names by a foreign key is not deleted while a row of another site names it
    // (one stored before links were checked): the key's action would rewrite that site's row.
    // As the hosted trigger access.keep_site_links, refused like a foreign key (23503).
    void keepLinkOnDelete(const SiteLink& link)
    {
        const Table& source = *schema_.table(link.table);
        const Table& target = *schema_.table(link.target);
        // Only a foreign key on exactly the link column acts when the target row goes. A link
        // without such a key needs no trigger.
        const bool byKey = std::any_of(source.foreignKeys.begin(), source.foreignKeys.end(), [&](const ForeignKey& k) {
            return k.columns == QStringList{link.column} && k.refTable == link.target;
        });
        if (!ddl_ || !byKey)
            return;
        const QByteArray name = quoteIdent("site_link_" + link.table + "_" + link.column + "_delete");
        // Worded like PostgreSQL's foreign key error, with a constraint name made of table, column
        // and "_site".
        const QByteArray refusal = "update or delete on table \"" + target.name.toUtf8()
                                   + "\" violates foreign key constraint \"" + link.table.toUtf8() + "_"
                                   + link.column.toUtf8() + "_site\" on table \"" + link.table.toUtf8() + "\"";
        ddl_->append("DROP TRIGGER IF EXISTS " + name);
        // Refuses the delete when a row naming the target's key belongs to another site. IS NOT
        // treats a missing site as different from a real one, where != would yield null and let
        // the delete through. Rows of the same site are left to the key's own action. The first
        // primary key column alone is compared.
        ddl_->append("CREATE TRIGGER " + name + " BEFORE DELETE ON " + quoteIdent(target.name)
                     + " WHEN EXISTS (SELECT 1 FROM " + quoteIdent(source.name) + " s WHERE s."
                     + quoteIdent(link.column) + " = OLD." + quoteIdent(target.primaryKey.first()) + " AND "
                     + siteOfRowSql(schema_, source.name, "s") + " IS NOT " + siteOfRowSql(schema_, target.name, "OLD")
                     + ") BEGIN SELECT RAISE(ABORT, '" + refusal + "'); END");
    }

    // insert into access.json_limits (source, column_name, max_bytes, list_key, max_items) values (...)
    void insertJsonLimits()
    {
        const QStringList columns = identifierList();
        if (columns != QStringList{"source", "column_name", "max_bytes", "list_key", "max_items"})
            fail("json limits are (source, column_name, max_bytes, list_key, max_items)");
        expect("values");
        for (const auto& [line, values] : literalRows(columns.size())) {
            try {
                // Both numbers come as strings; toLongLong turns text that is no number into 0,
                // and that is what declareJsonLimit gets.
                schema_.declareJsonLimit(
                    JsonLimit{values[0], values[1], values[2].toLongLong(), values[3], values[4].toLongLong()});
            } catch (const std::runtime_error& error) {
                fail(QString::fromUtf8(error.what()));
            }
        }
    }

    // insert into access.text_limits (source, max_chars) values ('table', '10000'), ...
    void insertTextLimits()
    {
        const QStringList columns = identifierList();
        if (columns != QStringList{"source", "max_chars"})
            fail("text limits are (source, max_chars)");
        expect("values");
        for (const auto& [line, values] : literalRows(columns.size())) {
            try {
                // No column is given here, so the entry stands for the table as a whole;
                // insertColumnTextLimits passes one as third value.
                schema_.declareTextLimit(TextLimit{values[0], values[1].toLongLong()});
            } catch (const std::runtime_error& error) {
                fail(QString::fromUtf8(error.what()));
            }
        }
    }

    // insert into access.column_text_limits (source, column_name, max_chars) values ('table', 'column', '400'), ...
    void insertColumnTextLimits()
    {
        const QStringList columns = identifierList();
        if (columns != QStringList{"source", "column_name", "max_chars"})
            fail("column text limits are (source, column_name, max_chars)");
        expect("values");
        for (const auto& [line, values] : literalRows(columns.size())) {
            // insertTextLimits builds the same type without a column, so an entry of this kind has
            // to name one.
            if (values[1].isEmpty())
                fail("a column text limit names its column");
            try {
                schema_.declareTextLimit(TextLimit{values[0], values[2].toLongLong(), values[1]});
            } catch (const std::runtime_error& error) {
                fail(QString::fromUtf8(error.what()));
            }
        }
    }

    // insert into access.unbounded_text (source, column_name, reason) values ('table', 'column', 'why'), ...
    void insertUnboundedText()
    {
        const QStringList columns = identifierList();
        if (columns != QStringList{"source", "column_name", "reason"})
            fail("unbounded text is (source, column_name, reason)");
        expect("values");
        for (const auto& [line, values] : literalRows(columns.size())) {
            try {
                schema_.declareUnboundedText(UnboundedText{values[0], values[1], values[2]});
            } catch (const std::runtime_error& error) {
                // The message is decoded from UTF-8 and thrown again through fail(), which adds
                // file and line.
                fail(QString::fromUtf8(error.what()));
            }
        }
    }

    // insert into storage.buckets (id, name, public) values ('a', 'a', true), ...
    void insertBuckets()
    {
        const QStringList columns = identifierList();
        const int idIndex = columns.indexOf("id");
        // The flag's column may be absent, and then the bucket is private; just the value true
        // makes it public. Columns other than id and public are read and ignored.
        const int publicIndex = columns.indexOf("public");
        if (idIndex < 0)
            fail("a bucket needs an id");
        expect("values");
        for (const auto& [line, values] : literalRows(columns.size())) {
            Bucket bucket;
            bucket.id = values[idIndex];
            bucket.isPublic = publicIndex >= 0 && values[publicIndex] == "true";
            // Separators would lead into another folder, and the leading dot rules out "." and
            // ".." as well as hidden names.
            if (bucket.id.isEmpty() || bucket.id.contains('/') || bucket.id.contains('\\') || bucket.id.startsWith('.'))
                fail("bucket id not usable as a folder name");
            schema_.setBucket(bucket);
        }
    }

    QByteArray sqliteColumn(const Column& column) const
    {
        // Everything not listed below is stored as text: uuids, dates, timestamps and jsonb.
        // Booleans are stored as integers, matching the 1 and 0 of sqliteLiteral.
        QByteArray affinity = "TEXT";
        switch (column.type) {
        case ColumnType::Integer:
        case ColumnType::BigInt:
        case ColumnType::Boolean: affinity = "INTEGER"; break;
        case ColumnType::Numeric: affinity = "NUMERIC"; break; // 8 stays 8, 8.5 stays 8.5
        default: break;
        }
        QByteArray out = quoteIdent(column.name) + " " + affinity;
        if (column.notNull)
            out += " NOT NULL";
        if (column.defaultValue.kind != ColumnDefault::Kind::None) {
            // SQLite needs a constant default to add a NOT NULL column; inserts always
            // pass every column, so this value only fills rows that existed before.
            const QVariant stored = column.defaultValue.kind == ColumnDefault::Kind::Literal
                                        ? column.defaultValue.literal
                                        : ValueCodec::defaultFor(column);
            // A default such as now() or a random uuid is computed once, here, and written as a
            // constant, so rows that existed before all share that one value.
            out += " DEFAULT " + sqliteLiteral(stored);
        }
        return out;
    }

    // Writes a stored default as SQL text. An invalid value is NULL, a boolean 1 or 0, 64-bit
    // integers and doubles go in bare, and the rest is quoted with its apostrophes doubled.
    static QByteArray sqliteLiteral(const QVariant& value)
    {
        if (!value.isValid())
            return "NULL";
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? "1" : "0";
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
            return value.toString().toUtf8();
        return "'" + value.toString().toUtf8().replace("'", "''") + "'";
    }

    // Builds the clause that follows a column in ALTER TABLE or a FOREIGN KEY list in CREATE
    // TABLE. The action was kept in lower case, hence toUpper.
    static QByteArray sqliteReference(const ForeignKey& fk)
    {
        QByteArrayList to;
        for (const auto& c : fk.refColumns)
            to << quoteIdent(c);
        QByteArray clause = "REFERENCES " + quoteIdent(fk.refTable) + " (" + to.join(", ") + ")";
        if (!fk.onDelete.isEmpty())
            clause += " ON DELETE " + fk.onDelete.toUpper().toUtf8();
        return clause;
    }

    // Builds the whole CREATE TABLE. Columns come first, because SQLite's grammar wants table
    // constraints after them, and the primary key is written as a constraint so that keys of
    // several columns work too.
    QByteArray sqliteCreateTable(const Table& table) const
    {
        QByteArrayList parts;
        for (const auto& column : table.columns)
            parts << sqliteColumn(column);
        QByteArrayList pk;
        for (const auto& c : table.primaryKey)
            pk << quoteIdent(c);
        parts << "PRIMARY KEY (" + pk.join(", ") + ")";
        for (const auto& fk : table.foreignKeys) {
            QByteArrayList from;
            for (const auto& c : fk.columns)
                from << quoteIdent(c);
            parts << "FOREIGN KEY (" + from.join(", ") + ") " + sqliteReference(fk);
        }
        return "CREATE TABLE " + quoteIdent(table.name) + " (" + parts.join(", ") + ")";
    }

    // The name follows PostgreSQL's pattern: name in sites gives sites_name_key. IF NOT EXISTS
    // lets the same key be declared twice without an error.
    void addSqliteUniqueIndex(const QString& table, const QStringList& columns)
    {
        if (!ddl_)
            return;
        QByteArrayList quoted;
        for (const auto& c : columns)
            quoted << quoteIdent(c);
        const QString indexName = table + "_" + columns.join('_') + "_key";
        ddl_->append("CREATE UNIQUE INDEX IF NOT EXISTS " + quoteIdent(indexName) + " ON " + quoteIdent(table) + " ("
                     + quoted.join(", ") + ")");
    }

    // A reference to the caller's token list, which must outlive the parser; the tokens that peek
    // returns point into it.
    const QList<Token>& t_;
    QString file_;
    Schema& schema_;
    // Null when only the schema is wanted; then no SQLite text is collected.
    QByteArrayList* ddl_;
    QStringList viewReads_; // the base columns the view being read names
    int i_ = 0;
};

} // namespace

// Blanks the sections between the two markers. This works on lines before any tokenizing, so
// dollar quotes inside a section never reach the tokenizer, and a marker counts wherever it stands
// alone on a line, even within a string.
QString DdlParser::stripHostedOnly(const QString& sql, const QString& fileName)
{
    QStringList kept;
    bool hosted = false;
    int line = 0;
    for (const QString& text : sql.split('\n')) {
        ++line;
        const QString marker = text.trimmed().toLower();
        if (marker == kHostedBegin) {
            // Sections do not nest: a second opening most likely means a forgotten end, which
            // would hide the statements between them.
            if (hosted)
                throw DdlError(
                    QString("%1:%2: hosted-only section opened twice").arg(fileName).arg(line).toStdString());
            hosted = true;
            kept << QString();
        } else if (marker == kHostedEnd) {
            if (!hosted)
                throw DdlError(
                    QString("%1:%2: hosted-only section closed but not opened").arg(fileName).arg(line).toStdString());
            hosted = false;
            kept << QString();
        } else {
            kept << (hosted ? QString() : text); // blank lines keep line numbers right
        }
    }
    // An open section would silently drop the rest of the migration, so it is an error. No line is
    // given, as the end may be missing anywhere.
    if (hosted)
        throw DdlError(QString("%1: hosted-only section not closed").arg(fileName).toStdString());
    return kept.join('\n');
}

void DdlParser::apply(const QString& sql, const QString& fileName, Schema& schema, QByteArrayList* sqliteDdl)
{
    const QString embedded = stripHostedOnly(sql, fileName);
    // Refers to `embedded`, which therefore stays a named variable until the loop ends.
    Tokenizer tokenizer(embedded, fileName);
    // The whole text is tokenized before the first statement runs, so an unterminated string or
    // comment is reported with nothing applied. Each statement gets a parser of its own; the
    // schema carries over what later ones need.
    for (const auto& statement : tokenizer.statements())
        StatementParser(statement, fileName, schema, sqliteDdl).run();
}

} // namespace veltaro::embedded
