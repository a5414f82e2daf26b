-- Deleting sectors and units. Creating and editing them are direct writes (0025).

-- A product sector is detached from its products and deleted. A withdrawal sector named by a
-- movement is history and stays: deactivate it instead.
create function public.delete_sector(p_sector_id uuid, p_is_product_sector boolean)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_sectors');
    v_old jsonb;
begin
    if p_is_product_sector then
        select to_jsonb(s) into v_old
          from public.product_sectors s
         where s.id = p_sector_id and s.organization_id = v_member.organization_id
           for update;
        if not found then
            raise exception 'ERR_NOT_FOUND';
        end if;
        update public.products
           set sector_id = null
         where sector_id = p_sector_id and organization_id = v_member.organization_id;
        delete from public.product_sectors where id = p_sector_id;
        perform app_private.write_audit(v_member, 'sector_delete', 'product_sectors', p_sector_id,
                                        null, v_old, null);
    else
        select to_jsonb(s) into v_old
          from public.withdrawal_sectors s
         where s.id = p_sector_id and s.organization_id = v_member.organization_id
           for update;
        if not found then
            raise exception 'ERR_NOT_FOUND';
        end if;
        if exists (select 1 from public.stock_movements m where m.withdrawal_sector_id = p_sector_id) then
            raise exception 'ERR_SECTOR_IN_USE';
        end if;
        delete from public.withdrawal_sectors where id = p_sector_id;
        perform app_private.write_audit(v_member, 'sector_delete', 'withdrawal_sectors', p_sector_id,
                                        null, v_old, null);
    end if;
end
$$;

-- System units are shared by every organization and never deleted; a unit that products use
-- would leave them without one.
create function public.delete_unit(p_unit_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_units');
    v_unit public.units;
begin
    select u.* into v_unit
      from public.units u
     where u.id = p_unit_id
       and (u.is_system or u.organization_id = v_member.organization_id);
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if v_unit.is_system then
        raise exception 'ERR_SYSTEM_RECORD';
    end if;
    -- Locked only once it is known to be the organization's own: a product insert of any
    -- organization takes a key-share lock on the unit it names, and a shared row must not stall them.
    perform 1 from public.units u where u.id = p_unit_id for update;
    if exists (select 1 from public.products p where p.unit_id = p_unit_id) then
        raise exception 'ERR_UNIT_IN_USE';
    end if;
    delete from public.units where id = p_unit_id;
    perform app_private.write_audit(v_member, 'unit_delete', 'units', p_unit_id, null, to_jsonb(v_unit), null);
end
$$;

revoke execute on function public.delete_sector(uuid, boolean) from public, anon;
revoke execute on function public.delete_unit(uuid) from public, anon;

grant execute on function public.delete_sector(uuid, boolean) to authenticated;
grant execute on function public.delete_unit(uuid) to authenticated;
