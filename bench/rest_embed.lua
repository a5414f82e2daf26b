-- A customer's orders with the customer embedded, for a random customer.
local apikey = os.getenv("BENCH_APIKEY")

request = function()
    local path = "/rest/v1/bench_orders?select=id,total,status,customer:bench_customers(name,city)"
        .. "&customer_id=eq." .. math.random(1, 1000) .. "&order=id"
    return wrk.format("GET", path, { ["apikey"] = apikey, ["Authorization"] = "Bearer " .. apikey })
end
