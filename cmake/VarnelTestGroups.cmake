# Included by CTest before it runs (see varnel_add_test): registers the cases of one GoogleTest
# program as CTest tests. The program lists its cases again only when it is newer than the list
# kept from the last run, so a build never starts a test program and an unchanged one costs
# nothing.
#
# Starting a test program costs far more than most cases take (loading Qt, making the
# application), so by default one CTest test runs a group of cases in one process: a whole
# suite ("prog.Suite"), small suites that follow one another together ("prog.SuiteA+SuiteB"),
# or, for a suite of more than the group size, parts of it ("prog.Suite.part2"). The group size
# is the program's CASES_PER_GROUP (kVarnelCasesPerGroup when not given): small for programs
# whose cases mostly wait, so that the waits run side by side. The groups spread over the cores
# under `ctest -j`.
# With VARNEL_TEST_CASES=1 in the environment of ctest, every case is a CTest test of its own
# ("prog.Suite.Case"), to run one case alone:
#   VARNEL_TEST_CASES=1 ctest --test-dir build -R 'linkor_tests\.Exchanges\.ReadRetries'
set(kVarnelCasesPerGroup 12)

function(varnel_register_gtest)
  cmake_parse_arguments(G "" "EXECUTABLE;PREFIX;LIST_FILE;WORKING_DIRECTORY;TIMEOUT;CASE_COST;CASES_PER_GROUP" "ENVIRONMENT" ${ARGN})
  if(NOT EXISTS "${G_EXECUTABLE}")
    add_test("${G_PREFIX}NOT_BUILT" "${G_PREFIX}NOT_BUILT")
    return()
  endif()
  if(NOT EXISTS "${G_LIST_FILE}" OR NOT "${G_LIST_FILE}" IS_NEWER_THAN "${G_EXECUTABLE}")
    execute_process(COMMAND "${G_EXECUTABLE}" --gtest_list_tests
                    WORKING_DIRECTORY "${G_WORKING_DIRECTORY}"
                    TIMEOUT 60
                    OUTPUT_VARIABLE listing
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      file(REMOVE "${G_LIST_FILE}")
      add_test("${G_PREFIX}NOT_LISTED" "${G_EXECUTABLE}" --gtest_list_tests)
      return()
    endif()
    # Comments ("# GetParam() = ...") go; names never hold the characters CMake lists trip on.
    string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
    string(REGEX REPLACE "[][;\\\"]" "" listing "${listing}")
    file(WRITE "${G_LIST_FILE}" "${listing}")
  endif()
  file(STRINGS "${G_LIST_FILE}" lines)

  set(one_by_one FALSE)
  if(DEFINED ENV{VARNEL_TEST_CASES} AND NOT "$ENV{VARNEL_TEST_CASES}" STREQUAL "0")
    set(one_by_one TRUE)
  endif()

  # suites: the suite names in order; cases_<i>: the cases of suite i.
  set(suites "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ ]+)$")
      list(APPEND cases_${count} "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+)\\.$")
      math(EXPR count "${count} + 1")
      set(suite_${count} "${CMAKE_MATCH_1}")
      set(cases_${count} "")
    endif()
  endforeach()

  set(per_group ${G_CASES_PER_GROUP})
  if(NOT per_group)
    set(per_group ${kVarnelCasesPerGroup})
  endif()

  # Small suites that follow one another share a group ("prog.SuiteA+SuiteB") up to per_group
  # cases; pending_*: the group being filled.
  set(names "")
  set(pending_name "")
  set(pending_filter "")
  set(pending_n 0)
  macro(varnel_flush_group)
    if(pending_n GREATER 0)
      list(APPEND names "${G_PREFIX}${pending_name}")
      add_test("${G_PREFIX}${pending_name}" "${G_EXECUTABLE}" "--gtest_filter=${pending_filter}")
      math(EXPR cost "${pending_n} * ${G_CASE_COST}")
      set_tests_properties("${G_PREFIX}${pending_name}" PROPERTIES COST "${cost}")
    endif()
    set(pending_name "")
    set(pending_filter "")
    set(pending_n 0)
  endmacro()

  if(count GREATER 0)
    foreach(i RANGE 1 ${count})
      set(suite "${suite_${i}}")
      list(LENGTH cases_${i} n)
      if(n EQUAL 0)
        continue()
      endif()
      if(one_by_one)
        foreach(c IN LISTS cases_${i})
          list(APPEND names "${G_PREFIX}${suite}.${c}")
          add_test("${G_PREFIX}${suite}.${c}" "${G_EXECUTABLE}" "--gtest_filter=${suite}.${c}")
          set_tests_properties("${G_PREFIX}${suite}.${c}" PROPERTIES COST "${G_CASE_COST}")
        endforeach()
        continue()
      endif()
      if(n LESS_EQUAL per_group)
        math(EXPR together "${pending_n} + ${n}")
        if(together GREATER per_group)
          varnel_flush_group()
        endif()
        if(pending_n GREATER 0)
          string(APPEND pending_name "+${suite}")
          string(APPEND pending_filter ":${suite}.*")
        else()
          set(pending_name "${suite}")
          set(pending_filter "${suite}.*")
        endif()
        math(EXPR pending_n "${pending_n} + ${n}")
        continue()
      endif()
      varnel_flush_group()
      # Parts of about equal size, dealt round: the neighbours in a suite (one test over
      # several parameters) often cost alike, and go to different parts.
      math(EXPR parts "(${n} + ${per_group} - 1) / ${per_group}")
      math(EXPR last "${n} - 1")
      foreach(p RANGE 1 ${parts})
        set(filter "")
        set(cost 0)
        foreach(k RANGE ${last})
          math(EXPR part "${k} % ${parts} + 1")
          if(part EQUAL p)
            list(GET cases_${i} ${k} c)
            string(APPEND filter ":${suite}.${c}")
            math(EXPR cost "${cost} + ${G_CASE_COST}")
          endif()
        endforeach()
        string(SUBSTRING "${filter}" 1 -1 filter)
        list(APPEND names "${G_PREFIX}${suite}.part${p}")
        add_test("${G_PREFIX}${suite}.part${p}" "${G_EXECUTABLE}" "--gtest_filter=${filter}")
        set_tests_properties("${G_PREFIX}${suite}.part${p}" PROPERTIES COST "${cost}")
      endforeach()
    endforeach()
    varnel_flush_group()
  endif()
  if(names)
    set_tests_properties(${names} PROPERTIES
      WORKING_DIRECTORY "${G_WORKING_DIRECTORY}"
      ENVIRONMENT "${G_ENVIRONMENT}"
      TIMEOUT "${G_TIMEOUT}")
    # A case that skips itself shows as not run when it runs alone. In a group the mark would
    # hide the others' results, so there a skipped case just passes.
    if(one_by_one)
      set_tests_properties(${names} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endif()
  endif()
endfunction()
