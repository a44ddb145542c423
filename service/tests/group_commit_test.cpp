// Writes arriving together share one commit; each still fails alone and is acknowledged only
// once stored.
#include "db/group_writer.h"
#include "support/service_fixture.h"

#include <future>
#include <map>
#include <set>

namespace zephro::testing {
namespace {

// Each test starts with a fresh probe table. Its primary key on name makes a second insert of the
// same name a unique violation, which the tests use as a failure that belongs to one job.
class GroupCommit : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        run_sql("CREATE TABLE probe (name TEXT PRIMARY KEY)");
    }

    // The job captures name by value, so it stays valid after the caller's string is gone and can
    // be queued and run later on the writer's transaction.
    static db::Connection::Job insert(const std::string& name) {
        return [name](db::WriteTx& tx) {
            db::Statement q(tx.sql(), "INSERT INTO probe (name) VALUES (?)");
            q.bind(1, name);
            q.exec();
            tx.note_event_published();  // so that the commit listener counts the commit
        };
    }

    // Reads through a connection of its own, so the result is what another connection can see, not
    // what the writing connection holds.
    std::set<std::string> stored() {
        auto connection = open_database();
        db::Statement q(connection->sql(), "SELECT name FROM probe");
        std::set<std::string> names;
        while (q.executeStep()) names.insert(q.getColumn(0).getString());
        return names;
    }
};

// An exception_ptr can only be inspected by rethrowing it. A null pointer means the job succeeded
// and gives an empty string. A unique violation gives "duplicate", and any other exception gives
// its message, so the throwing job below yields "refused".
std::string failure_text(const std::exception_ptr& failure) {
    if (!failure) return "";
    try {
        std::rethrow_exception(failure);
    } catch (const db::Error& error) {
        return error.kind() == db::Error::Kind::unique_violation ? "duplicate" : error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
}

TEST_F(GroupCommit, AFailingWriteFailsAloneWithItsOwnErrorAndTheOthersCommit) {
    auto connection = open_database();
    const auto failures = connection->write_group({
        insert("a"),
        insert("b"),
        insert("a"),  // a duplicate key
        [](db::WriteTx& tx) {
            insert("c")(tx);  // written, then undone with its job
            throw std::runtime_error("refused");
        },
        insert("d"),
    });
    // write_group returns one entry per job in submission order, so entry i lines up with
    // expected[i].
    ASSERT_EQ(failures.size(), 5u);
    const std::vector<std::string> expected = {"", "", "duplicate", "refused", ""};
    for (std::size_t i = 0; i < failures.size(); ++i) {
        EXPECT_EQ(failure_text(failures[i]), expected[i]) << "job " << i;
    }
    // Only the successful jobs' rows remain. The first "a" survives the failing duplicate, and "c"
    // is gone together with the job that threw after writing it.
    EXPECT_EQ(stored(), (std::set<std::string>{"a", "b", "d"}));

    // A lone job runs without a savepoint: its failure is still its own.
    EXPECT_EQ(failure_text(connection->write_group({insert("b")})[0]), "duplicate");
    EXPECT_EQ(failure_text(connection->write_group({insert("e")})[0]), "");
    EXPECT_EQ(stored(), (std::set<std::string>{"a", "b", "d", "e"}));
}

TEST_F(GroupCommit, WritesQueuedDuringACommitShareTheNextOneAndAreAcknowledgedOnceStored) {
    // Commits counted by the listener, acknowledgements checked from another connection.
    const struct {
        std::size_t writes_per_commit;
        int commits;
    } cases[] = {{256, 2}, {1, 21}};
    for (const auto& c : cases) {
        run_sql("DELETE FROM probe");
        int commits = 0;
        // Commits are counted only because each insert job calls note_event_published.
        database().set_commit_listener([&commits] { ++commits; });
        auto checker = open_database();
        std::vector<std::string> unseen_when_acknowledged;
        std::vector<std::string> failed;
        {
            db::GroupWriter writer(database(), c.writes_per_commit, 100);
            std::promise<void> begun, release;
            auto released = release.get_future().share();
            ASSERT_TRUE(writer.submit(
                [&begun, released](db::WriteTx& tx) {
                    begun.set_value();
                    released.wait();  // holds the writer in its first transaction
                    insert("first")(tx);
                },
                [](std::exception_ptr) {}));
            // The 20 submits below start only after the first job is inside its transaction, so
            // they are all queued while it is held, and their grouping does not depend on timing.
            begun.get_future().wait();
            for (int i = 0; i < 20; ++i) {
                const std::string name = "n" + std::to_string(i);
                // Each acknowledgement looks for the row through checker, a separate connection. A
                // name that is not visible there at acknowledgement is recorded as unseen.
                ASSERT_TRUE(writer.submit(insert(name), [&, name](std::exception_ptr failure) {
                    if (failure) return failed.push_back(name);
                    db::Statement q(checker->sql(), "SELECT count(*) FROM probe WHERE name = ?");
                    q.bind(1, name);
                    q.executeStep();
                    if (q.getColumn(0).getInt64() != 1) unseen_when_acknowledged.push_back(name);
                }));
            }
            // Releasing lets the held first job finish. stop runs inside the block, before failed
            // and unseen_when_acknowledged are checked.
            release.set_value();
            writer.stop();
        }
        // The listener captures the local commits by reference, so it is removed before that
        // variable goes out of scope at the end of the iteration.
        database().set_commit_listener(nullptr);
        EXPECT_TRUE(failed.empty()) << c.writes_per_commit;
        EXPECT_TRUE(unseen_when_acknowledged.empty()) << c.writes_per_commit;
        EXPECT_EQ(commits, c.commits) << c.writes_per_commit;
        // 21 rows: "first" plus n0 to n19.
        EXPECT_EQ(stored().size(), 21u);
    }
}

TEST_F(GroupCommit, ConcurrentSendersAreStoredOnceInTheOrderOfTheirEventIds) {
    const auto owner = register_user("owner");
    const Json server = create_server(owner);
    const std::string channel = text_channel(server);
    std::vector<std::unique_ptr<WsClient>> senders;
    for (int s = 0; s < 6; ++s) {
        const auto user = register_user("sender" + std::to_string(s));
        join_server(server, owner, user);
        senders.push_back(room_socket(user, channel));
    }
    auto watcher = gateway(owner);

    // All at once, so that the writes arrive together; one refused edit among them.
    constexpr int rounds = 25;
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t s = 0; s < senders.size(); ++s) {
            senders[s]->send(Json{{"type", "ChatMessage"},
                                  {"text", std::to_string(s) + ":" + std::to_string(r)}});
            // In round 12, sender 0 also sends an edit of a message that does not exist. It must
            // be denied without harming the chat messages written alongside it.
            if (s == 0 && r == rounds / 2) {
                senders[s]->send(Json{
                    {"type", "EditMessage"}, {"message_id", "no-such-message"}, {"new_text", "x"}});
            }
        }
    }
    const auto denied = senders[0]->receive_type("ChatDenied", std::chrono::seconds(10));
    ASSERT_TRUE(denied);

    std::vector<std::string> announced;
    std::int64_t last_ev_id = 0;
    // A text such as "3:7" splits at the colon into sender "3" and round 7. The round must equal
    // the number of earlier texts from that sender, because the map starts each sender at 0.
    std::map<std::string, int> next_round;  // per sender: its texts arrive in its order
    // 25 rounds times 6 senders gives 150 messages.
    const std::size_t total = rounds * senders.size();
    while (announced.size() < total) {
        const auto event = watcher->receive_type("ChatMessage", std::chrono::seconds(10));
        ASSERT_TRUE(event) << "after " << announced.size();
        const std::int64_t ev_id = (*event)["ev_id"];
        EXPECT_GT(ev_id, last_ev_id);
        last_ev_id = ev_id;
        const std::string text = (*event)["text"];
        const auto colon = text.find(':');
        EXPECT_EQ(std::stoi(text.substr(colon + 1)), next_round[text.substr(0, colon)]++) << text;
        announced.push_back(text);
    }
    // 150 distinct texts among 150 announcements means none was announced twice.
    EXPECT_EQ(std::set<std::string>(announced.begin(), announced.end()).size(), total);

    // The history holds each once, in the same order.
    std::vector<std::string> history;
    for (const auto& message : room_history(channel, owner)) history.push_back(message["text"]);
    EXPECT_EQ(history, announced);
}

}  // namespace
}  // namespace zephro::testing
