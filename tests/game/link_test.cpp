// The link layer's reads through a target looked up once, the method values it can see through
// and its answers to built-in queries, run in the game through the probe.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

// One run of the scenario serves every test.
class LinkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        E2EFolder folder;
        s_run = new E2ERun(Probe_Run("link_targets", folder.Path()));
        s_facts = new ProbeFacts(Probe_ReadFacts(E2E_GameLines(s_run->output)));
    }
    static void TearDownTestSuite() {
        delete s_facts;
        delete s_run;
    }
    static E2ERun* s_run;
    static ProbeFacts* s_facts;
};
E2ERun* LinkTest::s_run = nullptr;
ProbeFacts* LinkTest::s_facts = nullptr;

TEST_F(LinkTest, ReadsThroughATargetLookedUpOnceAgreeWithReadsThroughTheValue) {
    const E2ERun& run = *s_run;
    Probe_ExpectClean(run, {"ERROR", "WARNING", "Unable to"});
    ProbeFacts& facts = *s_facts;
    // Six variables of two instance references, an id as a number, an object index and noone,
    // and two of a struct.
    EXPECT_EQ(facts["link_pairs"], std::vector<std::string>{"32"});
    EXPECT_EQ(facts["link_agreeing"], std::vector<std::string>{"32"});
    EXPECT_TRUE(facts["link_differs"].empty());
    EXPECT_EQ(facts["link_second_label"], std::vector<std::string>{"'second'"});
    // An object index names its first live instance.
    EXPECT_EQ(facts["link_object_y"], std::vector<std::string>{"340"});
}

TEST_F(LinkTest, AMethodValueRunsItsEntryWithItsBoundSelfOrTheCaller) {
    ProbeFacts& facts = *s_facts;
    // Bound to the first instance: runs from it, not from the second, and not another entry;
    // unbound: from anyone; a name or undefined is no method.
    EXPECT_EQ(facts["link_method_runs"], std::vector<std::string>{"'100100'"});
}

TEST_F(LinkTest, QueriesAnswerWhatTheBuiltInsAnswer) {
    const E2ERun& run = *s_run;
    Probe_ExpectClean(run, {"ERROR", "WARNING", "Unable to"});
    ProbeFacts& facts = *s_facts;
    // Five rectangles (both flag settings) by six targets: an object index, two instances, all,
    // noone and a destroyed instance; the same references in the same order as the list gets.
    EXPECT_EQ(facts["link_hit_lists"], std::vector<std::string>{"30"});
    EXPECT_EQ(facts["link_hit_lists_agreeing"], std::vector<std::string>{"30"});
    ASSERT_EQ(facts["link_hits"].size(), 1u);
    EXPECT_GT(std::stoi(facts["link_hits"][0]), 0);
    // An object index, an instance, noone, a destroyed instance, undefined and all.
    EXPECT_EQ(facts["link_exists"], std::vector<std::string>{"'110001'"});
    // instance_find over instance_number and one beyond, for the same targets but undefined:
    // the count each gives, or x where the link's answers differ.
    ASSERT_EQ(facts["link_find_all"].size(), 1u);
    const std::string finds = facts["link_find_all"][0];
    EXPECT_EQ(finds.substr(0, 5), "'2100") << finds;
    EXPECT_EQ(finds.find('x'), std::string::npos) << finds;
}

TEST_F(LinkTest, StructLiteralConstructorsSetTheirFieldsFromTheirArguments) {
    ProbeFacts& facts = *s_facts;
    // An item stack: the item, the amount and the data, in that order.
    EXPECT_EQ(facts["link_literal_stack"],
              std::vector<std::string>{"'amount=3,data=d,item_asset=5'"});
    // The empty stack gets a fresh, empty data struct of its own; that struct's literal sets
    // nothing.
    EXPECT_EQ(facts["link_literal_empty_stack"],
              std::vector<std::string>{"'amount=0,data={0},item_asset=-4'"});
    EXPECT_EQ(facts["link_literal_empty_data"], std::vector<std::string>{"''"});
    // A creature's save record: kind, hit points and position.
    EXPECT_EQ(facts["link_literal_save"],
              std::vector<std::string>{"'entity_object=40,save_life=7,save_x=12.50,save_y=30'"});
    // The empty hotbar's record: the action from the argument, mining level 0.
    EXPECT_EQ(facts["link_literal_held"],
              std::vector<std::string>{"'item_action=10,mining_level=0'"});
}

} // namespace
