-- The summary procedure of a random customer, called with a JSON body.
local apikey = os.getenv("BENCH_APIKEY")

request = function()
    local body = '{"p_customer_id":' .. math.random(1, 1000) .. '}'
    return wrk.format("POST", "/rest/v1/rpc/bench_customer_summary", {
        ["apikey"] = apikey,
        ["Authorization"] = "Bearer " .. apikey,
        ["Content-Type"] = "application/json",
    }, body)
end
